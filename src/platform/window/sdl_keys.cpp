#include "platform/window/sdl_keys.h"

namespace {

// An extended key's scan code alone and with Shift, Ctrl or Alt held, as
// the PC BIOS reports them. Alt wins over Ctrl, Ctrl over Shift.
struct ExtendedKey {
  SDL_Keycode sym;
  uint8_t plain, shift, ctrl, alt;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_F1, 59, 84, 94, 104},      {SDLK_F2, 60, 85, 95, 105},
    {SDLK_F3, 61, 86, 96, 106},      {SDLK_F4, 62, 87, 97, 107},
    {SDLK_F5, 63, 88, 98, 108},      {SDLK_F6, 64, 89, 99, 109},
    {SDLK_F7, 65, 90, 100, 110},     {SDLK_F8, 66, 91, 101, 111},
    {SDLK_F9, 67, 92, 102, 112},     {SDLK_F10, 68, 93, 103, 113},
    {SDLK_F11, 133, 135, 137, 139},  {SDLK_F12, 134, 136, 138, 140},
    {SDLK_HOME, 71, 71, 119, 151},   {SDLK_UP, 72, 72, 141, 152},
    {SDLK_PAGEUP, 73, 73, 132, 153}, {SDLK_LEFT, 75, 75, 115, 155},
    {SDLK_RIGHT, 77, 77, 116, 157},  {SDLK_END, 79, 79, 117, 159},
    {SDLK_DOWN, 80, 80, 145, 160},   {SDLK_PAGEDOWN, 81, 81, 118, 161},
    {SDLK_INSERT, 82, 82, 146, 162}, {SDLK_DELETE, 83, 83, 147, 163},
};

// With Num Lock off the keypad's digits are the editing and arrow keys
// printed under them.
constexpr SDL_Keycode kKeypadMeaning[][2] = {
    {SDLK_KP_7, SDLK_HOME},   {SDLK_KP_8, SDLK_UP},    {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_4, SDLK_LEFT},   {SDLK_KP_6, SDLK_RIGHT}, {SDLK_KP_1, SDLK_END},
    {SDLK_KP_2, SDLK_DOWN},   {SDLK_KP_3, SDLK_PAGEDOWN}, {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
};

constexpr uint8_t kTab = 9;
constexpr uint8_t kBackTabScanCode = 15;

SDL_Keycode KeypadMeaning(SDL_Keycode sym, uint16_t mod) {
  if ((mod & KMOD_NUM) != 0) {
    return sym;  // the keypad types digits, which come as text
  }
  for (const auto& [keypad, meaning] : kKeypadMeaning) {
    if (sym == keypad) {
      return meaning;
    }
  }
  return sym;
}

bool Extended(SDL_Keycode sym, uint16_t mod, PcKey& key) {
  for (const ExtendedKey& entry : kExtendedKeys) {
    if (entry.sym == sym) {
      key.extended = true;
      key.code = (mod & KMOD_ALT)     ? entry.alt
                 : (mod & KMOD_CTRL)  ? entry.ctrl
                 : (mod & KMOD_SHIFT) ? entry.shift
                                      : entry.plain;
      return true;
    }
  }
  return false;
}

// The control keys that have a character code of their own.
bool Control(SDL_Keycode sym, uint16_t mod, PcKey& key) {
  bool ctrl = (mod & KMOD_CTRL) != 0;
  switch (sym) {
    case SDLK_ESCAPE:
      key.code = 27;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      key.code = ctrl ? 10 : 13;
      return true;
    case SDLK_BACKSPACE:
      key.code = ctrl ? 127 : 8;
      return true;
    case SDLK_TAB:
      if ((mod & KMOD_SHIFT) != 0) {
        key = {kBackTabScanCode, true};
      } else {
        key.code = kTab;
      }
      return true;
    default:
      break;
  }
  // Ctrl+letter types the letter's control code, 1 for A to 26 for Z;
  // with Alt as well it types nothing.
  if (ctrl && (mod & KMOD_ALT) == 0 && sym >= SDLK_a && sym <= SDLK_z) {
    key.code = static_cast<uint8_t>(sym - SDLK_a + 1);
    return true;
  }
  return false;
}

}  // namespace

bool KeyFromPress(const SDL_Keysym& keysym, PcKey& key) {
  key = {};
  uint16_t mod = keysym.mod;
  SDL_Keycode sym = KeypadMeaning(keysym.sym, mod);
  return Extended(sym, mod, key) || Control(sym, mod, key);
}

size_t KeysFromText(const char* utf8, PcKey* keys, size_t room) {
  size_t count = 0;
  for (const char* p = utf8; *p != '\0' && count < room; ++p) {
    auto byte = static_cast<unsigned char>(*p);
    // Every byte of a multi-byte UTF-8 sequence is 0x80 or more, so this
    // skips whole characters.
    if (byte >= 0x20 && byte < 0x7F) {
      keys[count++] = {byte, false};
    }
  }
  return count;
}

bool IsFullScreenChord(const SDL_Keysym& keysym) {
  return (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) &&
         (keysym.mod & KMOD_ALT) != 0;
}
