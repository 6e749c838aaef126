/*
 * Drives an X server over one Xlib connection: finds a window by its title, turns its pixels into
 * comparable pictures, feeds in input and asks about window state. Reads flow from the server
 * through an attribute or property query into plain values, and a window that is gone comes back
 * as an empty picture, zero or false, because X errors are ignored. Requests that change something
 * end with XSync, so the server has handled them on return; the program or a window manager may
 * still react later, and callers poll for that. The display must have opened before anything else
 * is called.
 */
#include "support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <bit>
#include <thread>

namespace {

// A window can go between finding it and asking about it (the program
// makes and drops helper windows as it starts); Xlib's own handler would
// end the test for that.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// A colour channel of a pixel as 8 bits (see Picture::rgb).
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // An empty mask would give a shift as wide as the type and a division by zero below.
  if (mask == 0) {
    return 0;
  }
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  unsigned long value = (pixel & mask) >> shift;
  // Wider channels keep their top eight bits: a 10-bit value is shifted right by 2.
  if (bits >= 8) {
    return static_cast<uint32_t>(value >> (bits - 8));
  }
  unsigned long largest = (1ul << bits) - 1;
  // Adding half of the largest value rounds to the nearest of the four levels. With 5 bits the
  // largest is 31, so 20 gives (60 + 15) / 31 = 2, which is 0xAA.
  return static_cast<uint32_t>((value * 3 + largest / 2) / largest * 0x55);
}

}  // namespace

XSession::XSession(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
  // The handler belongs to the whole process, not to this connection, so it stays in place for
  // other sessions and after this one is closed.
  XSetErrorHandler(IgnoreError);
}

XSession::~XSession() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

namespace {

bool Titled(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  // Xlib allocates the name, so it is copied nowhere and freed below whether or not it matched.
  bool match = XFetchName(display, window, &name) != 0 && name != nullptr && title == name;
  if (name != nullptr) {
    XFree(name);
  }
  XWindowAttributes attributes;
  // IsViewable means that the window and its ancestors are all mapped, so a titled window inside a
  // frame not yet mapped does not count.
  return match && XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

}  // namespace

namespace {

// Searched through the whole tree: a window manager puts each top-level
// window into a frame of its own.
Window FindTitled(Display* display, Window under, const std::string& title) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == 0; ++i) {
      // A child is tested before its own children, and the loop ends at the first match. A window
      // that vanishes during the walk makes its query fail and simply yields 0.
      found = Titled(display, children[i], title) ? children[i]
                                                  : FindTitled(display, children[i], title);
    }
    XFree(children);
  }
  return found;
}

}  // namespace

Window XSession::FindWindow(const std::string& title, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // The tree is searched before the clock is read, so even a limit of zero gets one look.
  do {
    if (Window found = FindTitled(display_, DefaultRootWindow(display_), title)) {
      return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

bool XSession::WindowManagerRunning() {
  Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // A missing property also returns Success, with no items, so the count has to be checked too. A
  // property of another type likewise gives none.
  bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                                  XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
               items == 1;
  if (data != nullptr) {
    XFree(data);
  }
  return found;
}

XSession::Picture XSession::Capture(Window window) {
  Picture picture;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return picture;
  }
  // The window can go, shrink or be unmapped after its size was read, and one reaching past the
  // screen's edge cannot be read either. XGetImage then returns null, which FromImage turns into a
  // picture of width 0.
  XImage* image = XGetImage(display_, window, 0, 0, attributes.width, attributes.height,
                            AllPlanes, ZPixmap);
  return FromImage(image);
}

XSession::Picture XSession::FromImage(XImage* image) {
  Picture picture;
  if (image == nullptr) {
    return picture;
  }
  picture.width = image->width;
  picture.height = image->height;
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height);
  unsigned long colours = image->red_mask | image->green_mask | image->blue_mask;
  // The depth of 32 is handled apart because shifting by the full width of a 32-bit long is
  // undefined.
  unsigned long depthBits = image->depth >= 32 ? 0xFFFFFFFFul : (1ul << image->depth) - 1;
  // The alpha bits are those within the depth that no colour mask claims. At depth 32 with 8-bit
  // colours that leaves 0xFF000000; at depth 24 it leaves 0, and then no pixel counts as
  // translucent.
  unsigned long alpha = depthBits & ~colours;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      picture.rgb[static_cast<size_t>(y) * picture.width + x] =
          Channel(pixel, image->red_mask) << 16 | Channel(pixel, image->green_mask) << 8 |
          Channel(pixel, image->blue_mask);
      picture.translucent += (pixel & alpha) != alpha;
    }
  }
  XDestroyImage(image);
  return picture;
}

XWindow XSession::MakeWindowOfDepth(int width, int height, int depth) {
  XVisualInfo found{};
  if (XMatchVisualInfo(display_, DefaultScreen(display_), depth, TrueColor, &found) == 0) {
    return 0;
  }
  // This applies to the connection as a whole: what it has created stays on the server after it
  // closes, until destroyed.
  XSetCloseDownMode(display_, RetainPermanent);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  // A window whose depth differs from its parent's cannot inherit the colormap or the border, so
  // both are given; without them the server refuses the window with BadMatch.
  attributes.colormap = XCreateColormap(display_, DefaultRootWindow(display_), found.visual, AllocNone);
  attributes.border_pixel = 0;
  attributes.background_pixel = 0;  // wholly transparent, where there is alpha
  Window window = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0, depth,
                                InputOutput, found.visual,
                                CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel, &attributes);
  XMapRaised(display_, window);
  XSync(display_, False);
  return window;
}

void XSession::Focus(Window window) {
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

void XSession::Resize(Window window, int width, int height) {
  XResizeWindow(display_, window, width, height);
  XSync(display_, False);
}

void XSession::Move(Window window, int x, int y) {
  XMoveWindow(display_, window, x, y);
  XSync(display_, False);
}

bool XSession::Position(Window window, int& x, int& y) {
  Window child = 0;
  // Translating the window's own origin gives screen coordinates even when a window manager has
  // put it inside a frame, where its plain position would be relative to that frame.
  return XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child) != 0;
}

void XSession::Close(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. Nothing is
  // destroyed here: the program decides how to answer.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

void XSession::Press(KeySym key, bool down) {
  // The key is only queued; callers sync once their whole sequence is in. The keysym is mapped to
  // a physical key and no Shift is added, so a capital letter needs Shift among the modifiers.
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down ? True : False, CurrentTime);
}

void XSession::Type(KeySym key, std::initializer_list<KeySym> modifiers) {
  for (KeySym modifier : modifiers) {
    Press(modifier, true);
  }
  Press(key, true);
  Press(key, false);
  // Modifiers come up in the reverse order of going down, after the key itself, so the key's press
  // and release both happen while they are held.
  for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier) {
    Press(*modifier, false);
  }
  XSync(display_, False);
}

void XSession::Flood(KeySym key, int count) {
  for (int i = 0; i < count; ++i) {
    Press(key, true);
    Press(key, false);
  }
  // One sync follows the whole run, so the program may find many presses waiting at once.
  XSync(display_, False);
}

XWindow XSession::MakeWindow(int width, int height, int x, int y, bool inputOnly) {
  // The window outlives this connection, as xscreensaver's outlives
  // nothing but the server: a test may close its connection first.
  XSetCloseDownMode(display_, RetainPermanent);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // no window manager to ask
  attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
  Window window = XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0,
                                inputOnly ? 0 : CopyFromParent, inputOnly ? InputOnly : InputOutput,
                                CopyFromParent,
                                inputOnly ? CWOverrideRedirect : CWOverrideRedirect | CWBackPixel,
                                &attributes);
  XMapRaised(display_, window);
  XSync(display_, False);
  return window;
}

void XSession::Destroy(XWindow window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

XWindow XSession::Root() const { return DefaultRootWindow(display_); }

bool XSession::Size(XWindow window, int& width, int& height) {
  XWindowAttributes attributes;
  // On failure the caller's width and height are left as they were.
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return false;
  }
  width = attributes.width;
  height = attributes.height;
  return true;
}

void XSession::MovePointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

void XSession::Maximize(XWindow window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // add
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 1;  // asked by an application
  // The request goes to the root window with the substructure masks because that is where a window
  // manager listens. The sync does not wait for the manager to act, so the result has to be polled
  // for, for example with HasState.
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_, False);
}

std::vector<unsigned long> XSession::Property(XWindow window, const char* name) {
  std::vector<unsigned long> items;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so up to 64 MiB is read in one go. Items of 8 or 16
  // bits are not converted and give an empty list.
  if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1L << 24, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    auto* longs = reinterpret_cast<unsigned long*>(data);  // Xlib's format 32 is longs
    items.assign(longs, longs + count);
  }
  if (data != nullptr) {
    XFree(data);
  }
  return items;
}

bool XSession::HasState(XWindow window, const char* state) {
  auto atom = static_cast<unsigned long>(XInternAtom(display_, state, False));
  std::vector<unsigned long> states = Property(window, "_NET_WM_STATE");
  return std::find(states.begin(), states.end(), atom) != states.end();
}

void XSession::PointerAt(int& x, int& y) {
  Window root = 0;
  Window child = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned mask = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &windowX, &windowY, &mask);
}

void XSession::Click() {
  // The click lands wherever the pointer is, so MovePointer comes first when the place matters.
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

bool XSession::PointerInvisible() {
  XFixesCursorImage* cursor = XFixesGetCursorImage(display_);
  if (cursor == nullptr) {
    return false;
  }
  bool invisible = true;
  for (int i = 0; i < cursor->width * cursor->height; ++i) {
    // The top byte of a cursor pixel is its alpha, so a single pixel with any alpha above zero
    // makes the pointer visible.
    invisible = invisible && (cursor->pixels[i] >> 24) == 0;  // no opaque pixel
  }
  XFree(cursor);
  return invisible;
}

size_t XSession::WindowCount() {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // Only direct children of the root are counted: a window inside a manager's frame is not counted
  // apart from that frame.
  if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) {
    return 0;
  }
  XFree(children);
  return count;
}
