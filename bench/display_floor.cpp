// The least any X display of the picture can cost, for display_cpu.sh to
// print beside the real displays: 60 times a second, a 640 x 480 picture
// of 16-colour indices (a few hundred moving pixels) is doubled into
// 32-bit pixels, whole, and put with one XShmPutImage into a window that
// covers the screen. Nothing else: no scaling choices, no change tracking,
// no events. Runs until SIGTERM or SIGINT.
//
//   display_floor        (DISPLAY from the environment)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kScale = 2;
constexpr int kDots = 600;
constexpr long kFrameNanoseconds = 1000000000L / 60;

constexpr uint32_t kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

volatile sig_atomic_t stopping = 0;

void OnStop(int) { stopping = 1; }

struct Dot {
  int x, y, dx, dy;
  uint8_t colour;
};

// Moves each dot a pixel or two, erasing it first, as the animation does.
void Step(std::vector<Dot>& dots, uint8_t (&picture)[kHeight][kWidth]) {
  for (Dot& dot : dots) {
    picture[dot.y][dot.x] = 0;
    dot.x += dot.dx;
    dot.y += dot.dy;
    if (dot.x < 0 || dot.x >= kWidth) {
      dot.dx = -dot.dx;
      dot.x += 2 * dot.dx;
    }
    if (dot.y < 0 || dot.y >= kHeight) {
      dot.dy = -dot.dy;
      dot.y += 2 * dot.dy;
    }
    picture[dot.y][dot.x] = dot.colour;
  }
}

void Double(const uint8_t (&picture)[kHeight][kWidth], uint32_t* pixels) {
  for (int y = 0; y < kHeight; ++y) {
    uint32_t* out = pixels + static_cast<size_t>(y) * kScale * kWidth * kScale;
    for (int x = 0; x < kWidth; ++x) {
      uint32_t colour = kPalette[picture[y][x] & 0x0F];
      out[2 * x] = colour;
      out[2 * x + 1] = colour;
    }
    std::copy(out, out + kWidth * kScale, out + kWidth * kScale);
  }
}

void AddNanoseconds(timespec& time, long nanoseconds) {
  time.tv_nsec += nanoseconds;
  while (time.tv_nsec >= 1000000000L) {
    time.tv_nsec -= 1000000000L;
    ++time.tv_sec;
  }
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "display_floor: no X display with MIT-SHM\n");
    return 1;
  }
  int screen = DefaultScreen(display);
  int screenWidth = DisplayWidth(display, screen);
  int screenHeight = DisplayHeight(display, screen);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display, screen);
  Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0,
                                static_cast<unsigned>(screenWidth), static_cast<unsigned>(screenHeight),
                                0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window);
  GC gc = XCreateGC(display, window, 0, nullptr);

  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                  ZPixmap, nullptr, &segment, kWidth * kScale, kHeight * kScale);
  segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height,
                         IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  XShmAttach(display, &segment);
  XSync(display, False);
  shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both sides let go

  signal(SIGTERM, OnStop);
  signal(SIGINT, OnStop);
  static uint8_t picture[kHeight][kWidth] = {};
  std::vector<Dot> dots;
  for (int i = 0; i < kDots; ++i) {
    dots.push_back({(i * 37) % kWidth, (i * 91) % kHeight, 1 + i % 2, 1 + i % 3,
                    static_cast<uint8_t>(1 + i % 15)});
  }
  int left = (screenWidth - kWidth * kScale) / 2;
  int top = (screenHeight - kHeight * kScale) / 2;
  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  while (stopping == 0) {
    Step(dots, picture);
    Double(picture, reinterpret_cast<uint32_t*>(image->data));
    XShmPutImage(display, window, gc, image, 0, 0, left, top, kWidth * kScale, kHeight * kScale, False);
    XSync(display, False);  // the server has read the segment before it is written again
    AddNanoseconds(due, kFrameNanoseconds);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
  }
  XShmDetach(display, &segment);
  XSync(display, False);
  shmdt(segment.shmaddr);
  XCloseDisplay(display);
  return 0;
}
