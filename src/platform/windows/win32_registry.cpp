/*
 * Keeps the screensaver's settings in the user's registry key. Loading starts from the defaults
 * and replaces a setting only when its value has the right type and passes its check, so one bad
 * value does not spoil the others. Saving writes the values in turn and stops at the first
 * failure, which leaves those already written in place.
 */
#include "platform/windows/win32_registry.h"

#include <windows.h>

#include <string_view>

#include "platform/windows/windows_text.h"

namespace {

bool ReadDword(HKEY key, const wchar_t* name, DWORD& value) {
  DWORD size = sizeof value;
  DWORD type = 0;
  // A value of another type can still put bytes into `value` before this returns false, so callers
  // use it only on true.
  return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
             ERROR_SUCCESS &&
         type == REG_DWORD && size == sizeof value;
}

bool ReadString(HKEY key, const wchar_t* name, std::string& value) {
  wchar_t text[64] = {};
  // The call is offered 126 of the 128 bytes, so the last wchar_t stays zero even when the stored
  // string has no NUL. A longer value makes the call fail.
  DWORD size = sizeof text - sizeof text[0];  // room for the ending NUL
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return false;
  }
  value = Narrow(text, wcslen(text));
  return true;
}

}  // namespace

std::string EffectsValue(const StartEffects& effects) {
  std::string letters = EffectLetters(effects);
  return letters == "none" ? std::string() : letters;
}

bool ReadEffectsValue(const std::string& value, StartEffects& effects) {
  // The value names those on, so "" is none.
  StartEffects read;
  // Parsed into a local, so a bad value leaves the caller's effects as they were.
  if (!ApplyEffectLetters(value.empty() ? "none" : value, read)) {
    return false;
  }
  effects = read;
  return true;
}

ScreensaverSettings LoadScreensaverSettings() {
  ScreensaverSettings settings;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return settings;
  }
  DWORD number = 0;
  // Checked while still unsigned, before the cast: 0 or 1001 leaves the default of 60.
  if (ReadDword(key, L"Fps", number) && number >= 1 && number <= kMaxScreensaverFps) {
    settings.fps = static_cast<int32_t>(number);
  }
  if (ReadDword(key, L"Seed", number)) {
    // A flag of its own, since 0 is a seed like any other.
    settings.seedGiven = true;
    settings.seed = number;
  }
  std::string letters;
  StartEffects effects;
  if (ReadString(key, L"Effects", letters) && ReadEffectsValue(letters, effects)) {
    settings.effects = effects;
  }
  RegCloseKey(key);
  return settings;
}

bool SaveScreensaverSettings(const ScreensaverSettings& settings, std::string& error) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE,
                                   nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    error = "cannot open HKCU\\Software\\Particles (Windows error " + std::to_string(status) + ")";
    return false;
  }
  auto fps = static_cast<DWORD>(settings.fps);
  DWORD seed = settings.seed;
  std::string letters = EffectsValue(settings.effects);
  std::wstring wide(letters.begin(), letters.end());
  status = RegSetValueExW(key, L"Fps", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fps), sizeof fps);
  if (status == ERROR_SUCCESS) {
    // Without the delete, a seed saved earlier would be loaded again as given.
    status = settings.seedGiven
                 ? RegSetValueExW(key, L"Seed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seed),
                                  sizeof seed)
                 : RegDeleteValueW(key, L"Seed");
    status = status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;  // no seed was kept
  }
  if (status == ERROR_SUCCESS) {
    // The size is in bytes and counts the NUL: two letters take (2 + 1) * 2 = 6.
    status = RegSetValueExW(key, L"Effects", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                            static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    error = "cannot write HKCU\\Software\\Particles (Windows error " + std::to_string(status) + ")";
    return false;
  }
  return true;
}
