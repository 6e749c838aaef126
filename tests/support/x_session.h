#pragma once
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// X's own types, named here without Xlib.h, whose Screen would clash with
// the program's.
struct _XDisplay;
struct _XImage;
using XWindow = unsigned long;
using XKeySym = unsigned long;

// A test's own connection to the X server, to find the program's window,
// read back its picture and type into it as a user would (through XTest,
// so keys take the server's real input path).
class XSession {
 public:
  explicit XSession(const std::string& displayName);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool Connected() const { return display_ != nullptr; }

  // The viewable top-level window with this title, or 0 after `limit`.
  XWindow FindWindow(const std::string& title, std::chrono::milliseconds limit);

  struct Picture {
    int width = 0;
    int height = 0;
    // 0xRRGGBB, row by row. A screen of fewer than 8 bits a channel (15 or
    // 16 bits) shows each channel as the nearest of the levels the 16
    // colours use (0x00, 0x55, 0xAA, 0xFF): all it can tell of them.
    std::vector<uint32_t> rgb;
    long translucent = 0;  // pixels whose alpha (a 32-bit window's) is not opaque
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Picture&) const = default;
  };
  // What the window shows now.
  Picture Capture(XWindow window);
  // An image read from a TrueColor window of any depth, its pixels turned
  // into 0xRRGGBB by the visual's masks; destroys the image. Empty for a
  // null image.
  static Picture FromImage(_XImage* image);

  // How many windows the root window holds, mapped or not.
  size_t WindowCount();

  // A window manager has announced itself on the root window.
  bool WindowManagerRunning();

  void Focus(XWindow window);
  // Moves the window to the screen's corner with the given size.
  void Resize(XWindow window, int width, int height);
  // Moves the window to (x, y) of the screen; where it is now.
  void Move(XWindow window, int x, int y);
  bool Position(XWindow window, int& x, int& y);
  // Asks the window to close, as a window manager's close button does.
  void Close(XWindow window);

  // A plain mapped window of the given size at the screen's corner, as
  // xscreensaver makes for its hacks, and its end.
  // Or one placed at (x, y); or an input-only one, which shows nothing.
  XWindow MakeWindow(int width, int height, int x = 0, int y = 0, bool inputOnly = false);
  // A mapped window of a true-colour visual of `depth` bits (32: ARGB, as
  // a compositing desktop gives), or 0 where the server has none.
  XWindow MakeWindowOfDepth(int width, int height, int depth);
  void Destroy(XWindow window);
  XWindow Root() const;
  // The window's size now.
  bool Size(XWindow window, int& width, int& height);

  // The pointer's picture where it is now shows no pixel at all.
  bool PointerInvisible();

  // Asks the window manager to maximise the window, as its title bar's
  // button does.
  void Maximize(XWindow window);
  // The window's _NET_WM_STATE holds the state named (e.g.
  // "_NET_WM_STATE_MAXIMIZED_VERT").
  bool HasState(XWindow window, const char* state);
  // The 32-bit items of one of the window's properties; empty if none.
  std::vector<unsigned long> Property(XWindow window, const char* name);
  // Where the pointer is on the screen.
  void PointerAt(int& x, int& y);

  // The pointer moved to a point of the screen, and a click of button 1.
  void MovePointer(int x, int y);
  void Click();

  // Presses and releases `key` with `modifiers` held.
  void Type(XKeySym key, std::initializer_list<XKeySym> modifiers = {});
  // Types `count` presses of `key` without waiting in between.
  void Flood(XKeySym key, int count);

 private:
  void Press(XKeySym key, bool down);

  _XDisplay* display_ = nullptr;
};
