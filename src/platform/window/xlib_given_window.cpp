#include "platform/window/xlib_given_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/window/x_connection.h"

namespace {

// Xlib's error handlers are the process's, not the connection's; only one
// given window is open at a time, and it owns them while it is.
struct Faults {
  std::atomic<bool> destroyed = false;  // a request met a window that is no more
  std::atomic<bool> lost = false;       // the connection to the server broke
  XErrorHandler previousError = nullptr;
  XIOErrorHandler previousIo = nullptr;
};

Faults faults;

int OnError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    faults.destroyed.store(true, std::memory_order_release);
  }
  return 0;  // anything else is not worth ending a screensaver for
}

int OnIoError(Display*) {
  faults.lost.store(true, std::memory_order_release);
  return 0;
}

// Instead of exit(): returning lets the call that met the loss return.
void OnIoErrorExit(Display*, void*) {}

}  // namespace

struct XlibGivenWindow::Connection {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;  // over pixels_, which it does not own
  // The picture is put together here first and then copied to the window
  // in one request: Xlib sends a large image in parts, and a window
  // showing them as they come would show two pictures at once.
  Pixmap back = 0;
  unsigned depth = 0;
};

XlibGivenWindow::XlibGivenWindow() : x_(new Connection) {}

XlibGivenWindow::~XlibGivenWindow() {
  if (x_->image != nullptr) {
    x_->image->data = nullptr;  // the pixels are the vector's
    XDestroyImage(x_->image);
  }
  bool alive = !Gone();
  if (x_->display != nullptr) {
    if (x_->gc != nullptr) {
      XFreeGC(x_->display, x_->gc);
    }
    if (x_->back != 0) {
      XFreePixmap(x_->display, x_->back);
    }
    if (alive) {
      XSelectInput(x_->display, x_->window, NoEventMask);
    }
    // On a dead connection too: it only frees Xlib's side of it, the loss
    // met again going to the handlers, which return.
    XCloseDisplay(x_->display);
  }
  XSetErrorHandler(faults.previousError);
  XSetIOErrorHandler(faults.previousIo);
  delete x_;
}

bool XlibGivenWindow::Open(unsigned long id, bool root, std::string& why) {
  faults.destroyed = false;
  faults.lost = false;
  faults.previousError = XSetErrorHandler(OnError);
  faults.previousIo = XSetIOErrorHandler(OnIoError);
  x_->display = XOpenDisplay(nullptr);
  if (x_->display == nullptr) {
    why = "cannot open the window: cannot connect to the X display";
    return false;
  }
  XSetIOErrorExitHandler(x_->display, OnIoErrorExit, nullptr);
  x_->window = root ? DefaultRootWindow(x_->display) : id;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x_->display, x_->window, &attributes) == 0 || Gone()) {
    char text[96];
    std::snprintf(text, sizeof text, "cannot open the window: there is no X window 0x%lx", id);
    why = faults.lost ? std::string("cannot open the window: ") + kXConnectionLostReason : text;
    return false;
  }
  Visual* visual = attributes.visual;
  if (visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF || attributes.depth < 24) {
    why = "cannot open the window: its visual is not 24-bit true colour";
    return false;
  }
  // Told of size changes and of the window's end; input stays its owner's.
  XSelectInput(x_->display, x_->window, StructureNotifyMask | ExposureMask);
  x_->gc = XCreateGC(x_->display, x_->window, 0, nullptr);
  XSetGraphicsExposures(x_->display, x_->gc, False);  // no event after each copy
  x_->depth = static_cast<unsigned>(attributes.depth);
  x_->image = XCreateImage(x_->display, visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                           0, nullptr, 1, 1, 32, 0);
  if (x_->image == nullptr || x_->image->bits_per_pixel != 32) {
    why = "cannot open the window: no 32-bit image format for its visual";
    return false;
  }
  Resize(attributes.width, attributes.height);
  if (Gone()) {
    why = std::string("cannot open the window: ") + GoneReason();
    return false;
  }
  return true;
}

void XlibGivenWindow::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, 0);
  x_->image->width = width;
  x_->image->height = height;
  x_->image->bytes_per_line = width * 4;
  x_->image->data = reinterpret_cast<char*>(pixels_.data());
  if (x_->back != 0) {
    XFreePixmap(x_->display, x_->back);
  }
  x_->back = XCreatePixmap(x_->display, x_->window, static_cast<unsigned>(std::max(width, 1)),
                           static_cast<unsigned>(std::max(height, 1)), x_->depth);
  needsDrawing_ = true;
}

void XlibGivenWindow::Wait(int milliseconds) {
  if (Gone()) {
    return;
  }
  if (XPending(x_->display) == 0) {
    pollfd ready{ConnectionNumber(x_->display), POLLIN, 0};
    poll(&ready, 1, milliseconds);
  }
  while (!Gone() && XPending(x_->display) > 0) {
    XEvent event;
    XNextEvent(x_->display, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == x_->window) {
      faults.destroyed.store(true, std::memory_order_release);
    } else if (event.type == ConfigureNotify && event.xconfigure.window == x_->window &&
               (event.xconfigure.width != width_ || event.xconfigure.height != height_)) {
      Resize(event.xconfigure.width, event.xconfigure.height);
    } else if (event.type == Expose) {
      needsDrawing_ = true;
    }
  }
}

void XlibGivenWindow::Show(int x, int y, int width, int height) {
  if (Gone() || width <= 0 || height <= 0) {
    return;
  }
  auto w = static_cast<unsigned>(width);
  auto h = static_cast<unsigned>(height);
  XPutImage(x_->display, x_->back, x_->gc, x_->image, x, y, x, y, w, h);
  XCopyArea(x_->display, x_->back, x_->window, x_->gc, x, y, w, h, x, y);
  XFlush(x_->display);
  needsDrawing_ = false;
}

bool XlibGivenWindow::Gone() const {
  return faults.destroyed.load(std::memory_order_acquire) ||
         faults.lost.load(std::memory_order_acquire);
}

const char* XlibGivenWindow::GoneReason() const {
  return faults.lost.load(std::memory_order_acquire) ? kXConnectionLostReason
                                                     : kGivenWindowDestroyedReason;
}
