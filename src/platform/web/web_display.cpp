// The page's canvas as this build's window. The picture goes to the
// <canvas> the page hands the module; keys typed on the page (or its
// buttons) come in as a PC keyboard delivers them.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "platform/display.h"
#include "platform/web/web_display.h"

namespace {

// ImageData wants the bytes R, G, B, A; wasm is little-endian.
constexpr uint32_t Rgba(uint32_t rgb) {
  return 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
}

// The standard 16-colour palette, as the PNG snapshots have it.
constexpr uint32_t kPalette[16] = {
    Rgba(0x000000), Rgba(0x0000AA), Rgba(0x00AA00), Rgba(0x00AAAA),
    Rgba(0xAA0000), Rgba(0xAA00AA), Rgba(0xAA5500), Rgba(0xAAAAAA),
    Rgba(0x555555), Rgba(0x5555FF), Rgba(0x55FF55), Rgba(0x55FFFF),
    Rgba(0xFF5555), Rgba(0xFF55FF), Rgba(0xFFFF55), Rgba(0xFFFFFF)};

uint32_t picture[kScreenHeight * kScreenWidth];

// One ImageData over the picture in wasm memory, made once: memory never
// grows, so the view stays valid and no frame copies or allocates.
EM_JS(void, JsShowPicture, (const uint32_t* pixels, int width, int height), {
  if (!Module.picture) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    Module.picture = new ImageData(bytes, width, height);
    Module.pictureContext = Module['canvas'].getContext('2d');
  }
  Module.pictureContext.putImageData(Module.picture, 0, 0);
});

EM_JS(int, JsCanvasPresent, (), { return Module['canvas'] && Module['canvas'].getContext ? 1 : 0; });

struct TypedKey {
  bool extended;  // arrives as 0 and then `code`, the scan code
  uint8_t code;
};

// The PC's codes for the keys without a character of their own.
struct NamedKey {
  const char* name;
  TypedKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Escape", {false, 27}},   {"Enter", {false, 13}},    {"Backspace", {false, 8}},
    {"ArrowUp", {true, 72}},   {"ArrowDown", {true, 80}}, {"ArrowLeft", {true, 75}},
    {"ArrowRight", {true, 77}}, {"Home", {true, 71}},      {"End", {true, 79}},
    {"PageUp", {true, 73}},    {"PageDown", {true, 81}},  {"Insert", {true, 82}},
    {"Delete", {true, 83}},
};

// Printable ASCII as itself, case kept. Tab, the function keys and
// anything with Ctrl, Alt or Meta stay the browser's, so that moving
// between the controls, reloading and the shortcuts go on working.
bool KeyFromEvent(const EmscriptenKeyboardEvent& event, TypedKey& key) {
  if (event.ctrlKey || event.altKey || event.metaKey) {
    return false;
  }
  const char* name = event.key;
  if (name[0] >= 0x20 && name[0] < 0x7F && name[1] == '\0') {
    key = {false, static_cast<uint8_t>(name[0])};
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

class CanvasDisplay;
CanvasDisplay* openCanvas = nullptr;

class CanvasDisplay final : public DisplayDevice {
 public:
  CanvasDisplay() {
    openCanvas = this;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnKeyDown);
  }
  ~CanvasDisplay() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, nullptr);
    openCanvas = nullptr;
  }
  const char* Name() const override { return "canvas"; }

  // Keys typed since the last frame wait here, so that they enter the
  // buffer after the frame's scripted keys, as on the native displays.
  void Type(TypedKey key) {
    if (typedCount_ < KeyBuffer::kCapacity) {
      typed_[typedCount_++] = key;
    }
  }

  void Update(const Screen&, KeyBuffer& keys, DeviceEvents&) override {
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
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* user) {
    TypedKey key{};
    if (!KeyFromEvent(*event, key)) {
      return EM_FALSE;
    }
    static_cast<CanvasDisplay*>(user)->Type(key);
    return EM_TRUE;  // taken: no scrolling on space or the arrows
  }

  TypedKey typed_[KeyBuffer::kCapacity] = {};
  size_t typedCount_ = 0;
};

}  // namespace

void PresentScreen(const Screen& screen) {
  const uint8_t* indices = &screen.pixels[0][0];
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    picture[i] = kPalette[indices[i] & 0x0F];
  }
  JsShowPicture(picture, kScreenWidth, kScreenHeight);
}

// The page's buttons type their key exactly as the keyboard would.
extern "C" EMSCRIPTEN_KEEPALIVE void particles_type_key(int code) {
  if (openCanvas != nullptr) {
    openCanvas->Type({false, static_cast<uint8_t>(code)});
  }
}

std::unique_ptr<DisplayDevice> OpenWindowDisplay(const DisplaySettings& /*settings*/, std::string& why) {
  if (!JsCanvasPresent()) {
    why = "the page has no canvas";
    return nullptr;
  }
  if (openCanvas != nullptr) {
    why = "the canvas is already in use";
    return nullptr;
  }
  return std::make_unique<CanvasDisplay>();
}

std::unique_ptr<DisplayDevice> OpenTerminalDisplay(const DisplaySettings& /*settings*/, std::string& why) {
  why = "a web page has no terminal";
  return nullptr;
}
