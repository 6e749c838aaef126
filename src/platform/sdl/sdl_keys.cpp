#include "platform/sdl/sdl_keys.h"

namespace {

// The extended keys SDL names, with their PC keys.
struct ExtendedKey {
  SDL_Keycode sym;
  PcExtended key;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_F1, PcExtended::F1},         {SDLK_F2, PcExtended::F2},
    {SDLK_F3, PcExtended::F3},         {SDLK_F4, PcExtended::F4},
    {SDLK_F5, PcExtended::F5},         {SDLK_F6, PcExtended::F6},
    {SDLK_F7, PcExtended::F7},         {SDLK_F8, PcExtended::F8},
    {SDLK_F9, PcExtended::F9},         {SDLK_F10, PcExtended::F10},
    {SDLK_F11, PcExtended::F11},       {SDLK_F12, PcExtended::F12},
    {SDLK_HOME, PcExtended::Home},     {SDLK_UP, PcExtended::Up},
    {SDLK_PAGEUP, PcExtended::PageUp}, {SDLK_LEFT, PcExtended::Left},
    {SDLK_RIGHT, PcExtended::Right},   {SDLK_END, PcExtended::End},
    {SDLK_DOWN, PcExtended::Down},     {SDLK_PAGEDOWN, PcExtended::PageDown},
    {SDLK_INSERT, PcExtended::Insert}, {SDLK_DELETE, PcExtended::Delete},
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
      PcModifier modifier = (mod & KMOD_ALT)     ? PcModifier::Alt
                            : (mod & KMOD_CTRL)  ? PcModifier::Ctrl
                            : (mod & KMOD_SHIFT) ? PcModifier::Shift
                                                 : PcModifier::None;
      key = ExtendedPcKey(entry.key, modifier);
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
      key.code = kEscapeCode;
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
        key = ExtendedPcKey(PcExtended::BackTab);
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
