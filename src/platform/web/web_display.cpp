// The page's canvas, the web build's display. The picture goes to the
// <canvas> the page hands the module, once a browser frame; keys typed on
// the page (or its buttons) come in as a PC keyboard delivers them.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "platform/web/web_display.h"

#include "platform/display.h"
#include "platform/pc_keys.h"
#include "platform/web/web_picture.h"

namespace {

EM_JS(int, JsCanvasPresent, (), { return Module['canvas'] && Module['canvas'].getContext ? 1 : 0; });

// The browser's names of the keys without a character of their own.
struct NamedKey {
  const char* name;
  PcKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Escape", {kEscapeCode, false}},
    {"Enter", {13, false}},
    {"Backspace", {8, false}},
    {"ArrowUp", ExtendedPcKey(PcExtended::Up)},
    {"ArrowDown", ExtendedPcKey(PcExtended::Down)},
    {"ArrowLeft", ExtendedPcKey(PcExtended::Left)},
    {"ArrowRight", ExtendedPcKey(PcExtended::Right)},
    {"Home", ExtendedPcKey(PcExtended::Home)},
    {"End", ExtendedPcKey(PcExtended::End)},
    {"PageUp", ExtendedPcKey(PcExtended::PageUp)},
    {"PageDown", ExtendedPcKey(PcExtended::PageDown)},
    {"Insert", ExtendedPcKey(PcExtended::Insert)},
    {"Delete", ExtendedPcKey(PcExtended::Delete)},
};

// Printable ASCII as itself, case kept. Tab, the function keys and
// anything with Ctrl, Alt or Meta stay the browser's, so that moving
// between the controls, reloading and the shortcuts go on working.
bool KeyFromEvent(const EmscriptenKeyboardEvent& event, PcKey& key) {
  if (event.ctrlKey || event.altKey || event.metaKey) {
    return false;
  }
  const char* name = event.key;
  if (name[0] >= 0x20 && name[0] < 0x7F && name[1] == '\0') {
    key = {static_cast<uint8_t>(name[0]), false};
    return true;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (std::strcmp(name, named.name) == 0) {
      key = named.key;
      return true;
    }
  }
  return false;
}

class WebDisplay;
WebDisplay* openDisplay = nullptr;
uintptr_t displaysOpened = 0;

// Like the window's thread, the browser asks for a picture once a frame
// it paints; the next Update answers with the screen as it is. The ask
// comes before the frames of a browser frame run, since the canvas's
// callback was asked for before the run's (the display opens first), so
// each painted frame shows the screen of that browser frame.
class WebDisplay final : public DisplayDevice {
 public:
  WebDisplay() : number_(++displaysOpened) {
    openDisplay = this;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnKeyDown);
    emscripten_request_animation_frame_loop(OnBrowserFrame, reinterpret_cast<void*>(number_));
  }
  // The canvas keeps the last screen, shown whole.
  ~WebDisplay() override {
    if (unshown_ != nullptr) {
      ShowWebPicture(*unshown_);
    }
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, nullptr);
    openDisplay = nullptr;
  }
  bool KeysWaiting() const { return typedCount_ > 0; }

  // Keys typed since the last frame wait here, so that they enter the
  // buffer after the frame's scripted keys, as on the native displays.
  void Type(PcKey key) {
    if (typedCount_ < KeyBuffer::kCapacity) {
      typed_[typedCount_++] = key;
    }
  }

  void Update(const Screen& screen, KeyBuffer& keys, DeviceEvents&) override {
    if (pictureWanted_) {
      ShowWebPicture(screen);
      pictureWanted_ = false;
      unshown_ = nullptr;
    } else {
      unshown_ = &screen;
    }
    for (size_t i = 0; i < typedCount_; ++i) {
      // A key that does not fit is lost, as on a PC.
      if (typed_[i].extended) {
        PushExtendedKey(keys, typed_[i].code);
      } else {
        PushKeyCode(keys, typed_[i].code);
      }
    }
    typedCount_ = 0;
  }

 private:
  // Ends with the display that asked for it: a later display asks anew.
  static EM_BOOL OnBrowserFrame(double, void* number) {
    if (openDisplay == nullptr || openDisplay->number_ != reinterpret_cast<uintptr_t>(number)) {
      return EM_FALSE;
    }
    openDisplay->pictureWanted_ = true;
    return EM_TRUE;
  }

  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* user) {
    PcKey key{};
    if (!KeyFromEvent(*event, key)) {
      return EM_FALSE;
    }
    static_cast<WebDisplay*>(user)->Type(key);
    return EM_TRUE;  // taken: no scrolling on space or the arrows
  }

  uintptr_t number_;
  bool pictureWanted_ = false;
  const Screen* unshown_ = nullptr;  // updated since the last picture shown
  PcKey typed_[KeyBuffer::kCapacity] = {};
  size_t typedCount_ = 0;
};

}  // namespace

// The page's buttons type their key exactly as the keyboard would.
extern "C" EMSCRIPTEN_KEEPALIVE void particles_type_key(int code) {
  if (openDisplay != nullptr) {
    openDisplay->Type({static_cast<uint8_t>(code), false});
  }
}

bool WebKeysWaiting() { return openDisplay != nullptr && openDisplay->KeysWaiting(); }

std::unique_ptr<DisplayDevice> OpenWebDisplay(std::string& why) {
  if (!JsCanvasPresent()) {
    why = "the page has no canvas";
    return nullptr;
  }
  if (openDisplay != nullptr) {
    why = "the canvas is already in use";
    return nullptr;
  }
  return std::make_unique<WebDisplay>();
}
