#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/window_host/key_ring.h"

// What the frame loop and the window's thread share. The window's thread
// does everything that may take time (talking to the X server, drawing);
// the loop only answers its asks, with one atomic load a frame when there
// is nothing to do.
struct WindowLink {
  // Asks from the window's thread, as bits of `asks`; the loop clears them.
  static constexpr uint32_t kWantPicture = 1;  // copy the screen into `picture`
  static constexpr uint32_t kKeys = 2;         // keys are waiting in `keys`
  static constexpr uint32_t kClose = 4;        // the user closed the window
  static constexpr uint32_t kLost = 8;         // the window is gone

  std::atomic<uint32_t> asks = kWantPicture;
  std::atomic<bool> pictureReady = false;  // the loop filled `picture`
  std::atomic<bool> stop = false;          // the loop is done with the window
  // Set before the thread starts, by a backend woken for each picture
  // (WindowBackend::PictureGiven): a picture the same as the last one is
  // not given, so that a still screen wakes nothing.
  bool changedPicturesOnly = false;

  // How the window's thread is doing; `why` is set before kFailed.
  enum class Status { kOpening, kOpen, kFailed, kFinished };
  std::atomic<Status> status = Status::kOpening;
  std::string why;
  // Set before kLost: what became of the window.
  const char* lostReason = "";
  // Set before kLost: the window's thread stays for good where the loss
  // met it, and the close waits for nothing.
  std::atomic<bool> parked = false;

  WindowKeyRing keys;
  // Owned by the loop while kWantPicture is set, by the window's thread
  // while pictureReady is; never by both.
  alignas(64) uint8_t picture[kScreenHeight][kScreenWidth] = {};
};

// Copies the screen into the link's picture for the window's thread; only
// while the thread asks for one (kWantPicture), which this answers. With
// changedPicturesOnly, a screen the same as the picture last given is
// not given and the ask stays. True when a picture was given.
bool GiveWindowPicture(WindowLink& link, const Screen& screen);

// The window is gone, and why: the frame loop ends the run on it. Any
// thread.
void TellWindowLost(WindowLink& link, const char* reason);
// The same, told by the window's thread from where it stays for good (a
// handler that never returns into the windowing system's library).
void TellWindowLostParked(WindowLink& link, const char* reason);

// The frame loop's side of the link, in a frame whose load of `asks` found
// something to do (or keys still held): keys into the buffer, the screen
// into `picture`, a close or a loss into `events`. `keysHeld` says, from
// frame to frame, that keys wait in the link for room in the buffer. True
// when a picture was given.
bool AnswerWindowAsks(WindowLink& link, uint32_t asks, const Screen& screen, KeyBuffer& keys,
                      DeviceEvents& events, bool& keysHeld);
