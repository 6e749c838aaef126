#pragma once
#include <SDL_video.h>

#include <string>
#include <vector>

// The window's X connection going away (the X server killed, the session
// ended). Xlib's own answer is to print two lines and call exit() from
// inside whatever SDL call noticed; this catches the loss instead, so the
// program can end with its own one line and status; and the same for a
// request the server refuses. Xlib is reached through the dynamic linker,
// as SDL may load a libX11 of its own rather than the one the program
// links. All of it is called on the window's thread.

// Before SDL starts: a loss while the window opens ends the program at
// once with the line below and status 1, as the GL driver cannot be
// trusted to come back from a half-made context.
void WatchXConnection();

// The window is open: from now on a loss is told through `tellLoss`
// (called with `context`, on the window's thread), which the frame loop
// then ends the run on, and the window's thread stays for good where the
// loss met it, never going back into Xlib or SDL on the dead connection;
// and a flood of keys is cut short as it arrives (x_key_gate.h). Does
// nothing for a window on another video driver.
using XConnectionLossNote = void (*)(void* context);
void XConnectionOpened(SDL_Window* window, XConnectionLossNote tellLoss, void* context);

// Between the window's making and the end of its opening (the renderer,
// where the GL driver starts): a crash with the server gone ends the
// program with the line below and status 1, as a loss does; from then on,
// so does a crash after the connection was lost.
void GuardWindowOpening(SDL_Window* window);
void EndWindowOpeningGuard();

// The X server offers direct rendering (DRI3 or DRI2), without which
// OpenGL can only be rendered in software. True on other video drivers.
bool XServerRendersDirectly(SDL_Window* window);

// Sets the window's _NET_WM_ICON, as WindowIconProperty gives it. Does
// nothing for a window on another video driver.
void SetXWindowIcon(SDL_Window* window, const std::vector<unsigned long>& property);

// A window manager is there to make a window full screen when asked.
bool WindowManagerPresent(SDL_Window* window);

// True once the connection is lost; from then on nothing may call SDL for
// this window, which would only make Xlib retry on a dead connection.
bool XConnectionLost();

// True once the server refused a request for the window (most often: it
// was destroyed by another program); the run then ends as after a loss,
// with the reason below, and the window is left alone.
bool XWindowFailed();
const char* XWindowFailureReason();

// After a loss: gives back the display lock Xlib keeps after a fatal
// error (it expects the process to exit there and then), so that libGL's
// clean-up at exit does not wait on it forever.
void ReleaseLostXConnection();

// Puts back the handler that was there before WatchXConnection.
void StopWatchingXConnection();

// The lines that explain the end of the run.
inline constexpr char kXConnectionLostReason[] =
    "the window is gone: the connection to the X server was lost";
inline constexpr char kXWindowDestroyedReason[] =
    "the window is gone: another program destroyed it";

// The server the window is asked of, for messages: "the X server of
// display :1".
std::string XServerName();
