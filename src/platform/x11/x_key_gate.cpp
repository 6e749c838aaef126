#include "platform/x11/x_key_gate.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdint>

#include "platform/x11/xlib_function.h"

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
using SetWireToEvent = WireToEvent (*)(Display*, int, WireToEvent);

// A flood of keys (a stuck key, a program typing into the window) must not
// pile up, neither in Xlib's queue, where SDL scans the whole queue for
// every key release it takes (a queue of thousands takes minutes to go
// through), nor in SDL's, which holds 65535 events of 300 bytes each and
// then drops what comes, an Esc as well. While too many presses are on
// their way to the window's thread, new ones are dropped as they arrive
// from the server, as a PC keyboard drops keys its buffer has no room
// for, and so are the releases of the presses dropped; every other event
// still gets through.
struct KeyGate {
  static constexpr int kQueueRoom = 256;    // events in Xlib's queue
  static constexpr int kPressesRoom = 64;   // presses not yet taken
  WireToEvent press = nullptr;
  WireToEvent release = nullptr;
  int pressesOnTheirWay = 0;
  bool pressDropped[256] = {};  // by key code: its last press was dropped
};

KeyGate gate;

bool GateFull(Display* display) {
  return QLength(display) >= KeyGate::kQueueRoom || gate.pressesOnTheirWay >= KeyGate::kPressesRoom;
}

// Xlib calls this, on the window's thread, for each key event it reads.
Bool GateKeyEvent(Display* display, XEvent* event, xEvent* wire) {
  int type = wire->u.u.type & 0x7F;
  uint8_t keycode = wire->u.u.detail;
  if (type == KeyPress) {
    gate.pressDropped[keycode] = GateFull(display);
    if (gate.pressDropped[keycode]) {
      return False;
    }
    ++gate.pressesOnTheirWay;
    return gate.press(display, event, wire);
  }
  if (gate.pressDropped[keycode]) {
    gate.pressDropped[keycode] = false;
    return False;
  }
  return gate.release(display, event, wire);
}

}  // namespace

void GateKeys(Display* display) {
  auto setWireToEvent = XlibFunction<SetWireToEvent>("XESetWireToEvent");
  if (setWireToEvent == nullptr) {
    return;
  }
  gate = KeyGate{};
  gate.press = setWireToEvent(display, KeyPress, GateKeyEvent);
  gate.release = setWireToEvent(display, KeyRelease, GateKeyEvent);
}

void NoteKeyPressTaken() {
  if (gate.pressesOnTheirWay > 0) {
    --gate.pressesOnTheirWay;
  }
}

void NoteEventsDrained() { gate.pressesOnTheirWay = 0; }
