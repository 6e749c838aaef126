#include "platform/x11/xlib_given_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>


#include "platform/x11/x_connection.h"
#include "platform/x11/x_monitors.h"
#include "platform/x11/visual_pixels.h"

namespace {

// Xlib's error handlers are the process's, not the connection's; only one
// given window is open at a time, and it owns them while it is.
struct Faults {
  std::atomic<bool> destroyed = false;  // a request met a window that is no more
  std::atomic<bool> lost = false;       // the connection to the server broke
  bool shmRefused = false;              // the server cannot reach our shared memory
  int shmOpcode = -1;
  XErrorHandler previousError = nullptr;
  XIOErrorHandler previousIo = nullptr;
};

Faults faults;

int OnError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    faults.destroyed.store(true, std::memory_order_release);
  } else if (error->request_code == faults.shmOpcode) {
    // A server on another machine, or one short of memory: the pictures
    // then go through the connection.
    faults.shmRefused = true;
  }
  return 0;  // anything else is not worth ending a screensaver for
}

int OnIoError(Display*) {
  faults.lost.store(true, std::memory_order_release);
  return 0;
}

// Instead of exit(): returning lets the call that met the loss return.
void OnIoErrorExit(Display*, void*) {}

std::string NoWindow(unsigned long id) {
  char text[96];
  std::snprintf(text, sizeof text, "cannot open the window: there is no X window 0x%lx", id);
  return text;
}

}  // namespace

struct XlibGivenWindow::Connection {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  unsigned depth = 0;
  int bitsPerPixel = 32;  // the server's pixels of that depth: 32, or 16 (15 and 16 bits)
  std::array<uint32_t, 16> pixels{};
  // With 16-bit pixels, the band as the picture is drawn into it; each
  // put packs what it sends into the image.
  std::vector<uint32_t> wide;
  bool shm = false;  // the server has MIT-SHM and takes our segments
  XImage* image = nullptr;  // over the band, which it does not own
  XShmSegmentInfo segment{};
  bool attached = false;
  bool pending = false;  // the server may still be reading the band
  std::vector<uint32_t> plain;  // the band without shared memory
};

XlibGivenWindow::XlibGivenWindow() : x_(new Connection) {}

XlibGivenWindow::~XlibGivenWindow() {
  Close();
  delete x_;
}

void XlibGivenWindow::Close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  bool alive = !Lost();
  if (x_->display != nullptr) {
    if (alive) {
      XSelectInput(x_->display, x_->window, NoEventMask);
    }
    if (!alive) {
      x_->attached = false;  // nothing more may be asked of a dead server
    }
    FreeBand();
    if (x_->gc != nullptr) {
      XFreeGC(x_->display, x_->gc);
    }
    // On a dead connection too: it only frees Xlib's side of it, the loss
    // met again going to the handlers, which return.
    XCloseDisplay(x_->display);
  }
  FreeBand();
  XSetErrorHandler(faults.previousError);
  XSetIOErrorHandler(faults.previousIo);
}

bool XlibGivenWindow::Open(unsigned long id, bool root, std::string& why) {
  faults.destroyed = false;
  faults.lost = false;
  faults.shmRefused = false;
  faults.shmOpcode = -1;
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
  if (XGetWindowAttributes(x_->display, x_->window, &attributes) == 0 || Lost()) {
    why = faults.lost ? std::string("cannot open the window: ") + kXConnectionLostReason : NoWindow(id);
    return false;
  }
  if (attributes.c_class == InputOnly) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "cannot open the window: X window 0x%lx is input-only, it shows nothing drawn in it",
                  id);
    why = text;
    return false;
  }
  Visual* visual = attributes.visual;
  if (!DrawableVisual(*visual, attributes.depth)) {
    why = "cannot open the window: its visual (depth " + std::to_string(attributes.depth) +
          ") is not true colour of 15 bits or more";
    return false;
  }
  x_->visual = visual;
  x_->depth = static_cast<unsigned>(attributes.depth);
  XImage* probe = XCreateImage(x_->display, visual, x_->depth, ZPixmap, 0, nullptr, 1, 1, 32, 0);
  x_->bitsPerPixel = probe != nullptr ? probe->bits_per_pixel : 0;
  if (probe != nullptr) {
    XDestroyImage(probe);
  }
  if (x_->bitsPerPixel != 32 && x_->bitsPerPixel != 16) {
    why = "cannot open the window: no 16- or 32-bit image format for its visual";
    return false;
  }
  x_->pixels = PixelsOf(*visual, x_->depth);
  // Told of size changes and of the window's end; input stays its owner's.
  XSelectInput(x_->display, x_->window, StructureNotifyMask | ExposureMask);
  x_->gc = XCreateGC(x_->display, x_->window, 0, nullptr);
  XSetForeground(x_->display, x_->gc, x_->pixels[0]);  // black, for the margins
  int event = 0;
  int error = 0;
  x_->shm = XQueryExtension(x_->display, "MIT-SHM", &faults.shmOpcode, &event, &error) &&
            XShmQueryExtension(x_->display);
  width_ = attributes.width;
  height_ = attributes.height;
  root_ = x_->window == DefaultRootWindow(x_->display);
  if (root_) {
    WatchXMonitors(x_->display, x_->window);
  }
  FindMonitors();
  XSync(x_->display, False);
  if (Lost()) {
    why = std::string("cannot open the window: ") + LostReason();
    return false;
  }
  return true;
}

void XlibGivenWindow::FreeBand() {
  if (x_->attached) {
    XShmDetach(x_->display, &x_->segment);
    XSync(x_->display, False);
    x_->attached = false;
  }
  if (x_->segment.shmaddr != nullptr) {
    shmdt(x_->segment.shmaddr);
    x_->segment = {};
  }
  if (x_->image != nullptr) {
    x_->image->data = nullptr;  // the band is not the image's to free
    XDestroyImage(x_->image);
    x_->image = nullptr;
  }
  x_->plain.clear();
  x_->wide.clear();
  x_->pending = false;
  bandWidth_ = 0;
  bandRows_ = 0;
}

bool XlibGivenWindow::MakeBand(int width, int rows) {
  Display* display = x_->display;
  XImage* image = XShmCreateImage(display, x_->visual, x_->depth, ZPixmap, nullptr, &x_->segment,
                                  static_cast<unsigned>(width), static_cast<unsigned>(rows));
  if (image == nullptr) {
    return false;
  }
  x_->image = image;
  x_->segment.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * rows, IPC_CREAT | 0600);
  if (x_->segment.shmid < 0) {
    return false;
  }
  void* address = shmat(x_->segment.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(x_->segment.shmid, IPC_RMID, nullptr);
    return false;
  }
  x_->segment.shmaddr = image->data = static_cast<char*>(address);
  x_->segment.readOnly = True;
  faults.shmRefused = false;
  XShmAttach(display, &x_->segment);
  XSync(display, False);
  // Marked for removal at once: it goes when both sides let go, even if
  // this process is killed.
  shmctl(x_->segment.shmid, IPC_RMID, nullptr);
  x_->attached = !faults.shmRefused;
  return x_->attached;
}

uint32_t* XlibGivenWindow::BandPixels() {
  return x_->bitsPerPixel == 32 ? reinterpret_cast<uint32_t*>(x_->image->data) : x_->wide.data();
}

const std::array<uint32_t, 16>& XlibGivenWindow::Pixels() const { return x_->pixels; }

uint32_t* XlibGivenWindow::Band(int width, int rows) {
  if (x_->pending) {
    XSync(x_->display, False);  // the server is done reading it
    x_->pending = false;
  }
  long rowBytes = x_->bitsPerPixel / 8L * std::max(width, 1);
  // Without shared memory the band goes in one request, which the
  // server's request size bounds.
  long limit = x_->shm ? kBandBytes
                       : std::min(kBandBytes, XExtendedMaxRequestSize(x_->display) > 0
                                                  ? XExtendedMaxRequestSize(x_->display) * 4 - 64
                                                  : XMaxRequestSize(x_->display) * 4 - 64);
  int wanted = static_cast<int>(std::clamp<long>(limit / rowBytes, 1, std::max(rows, 1)));
  if (width == bandWidth_ && wanted == bandRows_) {
    return BandPixels();
  }
  FreeBand();
  if (x_->shm && !MakeBand(width, wanted)) {
    FreeBand();
    x_->shm = false;  // for good: the pictures go through the connection
    return Band(width, rows);
  }
  if (!x_->shm) {
    // Rows of whole 32-bit words, however wide a pixel.
    long paddedBytes = (rowBytes + 3) / 4 * 4;
    x_->plain.assign(static_cast<size_t>(paddedBytes / 4) * wanted, 0);
    x_->image = XCreateImage(x_->display, x_->visual, x_->depth, ZPixmap, 0,
                             reinterpret_cast<char*>(x_->plain.data()), static_cast<unsigned>(width),
                             static_cast<unsigned>(wanted), 32, static_cast<int>(paddedBytes));
  }
  if (x_->bitsPerPixel == 16) {
    x_->wide.assign(static_cast<size_t>(std::max(width, 1)) * wanted, 0);
  }
  bandWidth_ = width;
  bandRows_ = wanted;
  ++bandsMade_;
  return BandPixels();
}

// With 16-bit pixels: the part of the band about to be sent, packed into
// the image.
void XlibGivenWindow::Pack(int left, int first, int width, int rows) {
  for (int row = first; row < first + rows; ++row) {
    const uint32_t* from = &x_->wide[static_cast<size_t>(row) * bandWidth_ + left];
    char* line = x_->image->data + static_cast<long>(row) * x_->image->bytes_per_line;
    auto* to = reinterpret_cast<uint16_t*>(line) + left;
    for (int x = 0; x < width; ++x) {
      to[x] = static_cast<uint16_t>(from[x]);
    }
  }
}

void XlibGivenWindow::Put(int left, int first, int width, int rows, int x, int y) {
  rows = std::min(rows, bandRows_ - first);
  width = std::min(width, bandWidth_ - left);
  if (Lost() || left < 0 || width <= 0 || first < 0 || rows <= 0) {
    return;
  }
  auto w = static_cast<unsigned>(width);
  auto h = static_cast<unsigned>(rows);
  if (x_->bitsPerPixel == 16) {
    Pack(left, first, width, rows);
  }
  if (x_->shm) {
    XShmPutImage(x_->display, x_->window, x_->gc, x_->image, left, first, x, y, w, h, False);
    x_->pending = true;
  } else {
    XPutImage(x_->display, x_->window, x_->gc, x_->image, left, first, x, y, w, h);
  }
}

void XlibGivenWindow::FindMonitors() {
  monitors_ = SaneMonitors(root_ ? XMonitors(x_->display) : MonitorAreas{}, width_, height_);
  ++layout_;
}

void XlibGivenWindow::ClearAround(const std::vector<PicturePlace>& pictures) {
  if (Lost() || width_ <= 0 || height_ <= 0) {
    return;
  }
  // X's rectangles are 16-bit, as a window's size is.
  auto rectangle = [](int x, int y, int width, int height) {
    return XRectangle{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width),
                      static_cast<unsigned short>(height)};
  };
  Region around = XCreateRegion();
  XRectangle whole = rectangle(0, 0, width_, height_);
  XUnionRectWithRegion(&whole, around, around);
  for (const PicturePlace& picture : pictures) {
    Region inside = XCreateRegion();
    XRectangle drawn = rectangle(picture.x, picture.y, picture.width, picture.height);
    XUnionRectWithRegion(&drawn, inside, inside);
    XSubtractRegion(around, inside, around);
    XDestroyRegion(inside);
  }
  XSetRegion(x_->display, x_->gc, around);
  XFillRectangle(x_->display, x_->window, x_->gc, 0, 0, static_cast<unsigned>(width_),
                 static_cast<unsigned>(height_));
  XSetClipMask(x_->display, x_->gc, None);
  XDestroyRegion(around);
}

void XlibGivenWindow::Finish() {
  if (!Lost()) {
    XFlush(x_->display);
  }
  needsDrawing_ = false;
}

bool XlibGivenWindow::SharedMemory() const { return x_->shm; }

void XlibGivenWindow::Wait(int milliseconds) {
  if (Lost()) {
    return;
  }
  if (XPending(x_->display) == 0) {
    pollfd ready{ConnectionNumber(x_->display), POLLIN, 0};
    poll(&ready, 1, milliseconds);
  }
  while (!Lost() && XPending(x_->display) > 0) {
    XEvent event;
    XNextEvent(x_->display, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == x_->window) {
      faults.destroyed.store(true, std::memory_order_release);
    } else if (event.type == ConfigureNotify && event.xconfigure.window == x_->window &&
               (event.xconfigure.width != width_ || event.xconfigure.height != height_)) {
      width_ = event.xconfigure.width;
      height_ = event.xconfigure.height;
      FindMonitors();
      needsDrawing_ = true;
    } else if (root_ && IsXMonitorChange(x_->display, event)) {
      FindMonitors();
      needsDrawing_ = true;
    } else if (event.type == Expose) {
      needsDrawing_ = true;
    }
  }
}

bool XlibGivenWindow::Lost() const {
  return faults.destroyed.load(std::memory_order_acquire) ||
         faults.lost.load(std::memory_order_acquire);
}

bool XlibGivenWindow::ConnectionLost() const { return faults.lost.load(std::memory_order_acquire); }

const char* XlibGivenWindow::LostReason() const {
  return faults.lost.load(std::memory_order_acquire) ? kXConnectionLostReason
                                                     : kXWindowDestroyedReason;
}
