#pragma once
#include <cstdint>
#include <string>

#include "platform/effect_table.h"

// The screensaver's settings, kept for the user under
// HKCU\Software\Particles: Fps and Seed as REG_DWORD, Effects as REG_SZ,
// the letters (s, f, u, a) of the effects that start on. A value that is
// missing or that the program cannot use counts as the default: 60 frames
// a second, a seed from the time of day, all four effects.
struct ScreensaverSettings {
  int32_t fps = 60;
  bool seedGiven = false;
  uint32_t seed = 0;
  StartEffects effects;
  bool operator==(const ScreensaverSettings&) const = default;
};

inline constexpr wchar_t kSettingsKey[] = L"Software\\Particles";
inline constexpr int32_t kMaxScreensaverFps = 1000;

ScreensaverSettings LoadScreensaverSettings();

// Writes all three (no Seed value for a seed from the time of day); false
// with `error` set.
bool SaveScreensaverSettings(const ScreensaverSettings& settings, std::string& error);

// The Effects value's letters, and back; false for a value that is not
// letters of effects, each at most once.
std::string EffectsValue(const StartEffects& effects);
bool ReadEffectsValue(const std::string& value, StartEffects& effects);
