#pragma once
#include <cstdint>

// One key as a PC keyboard hands it to the program: a character code, or
// an extended key, which reaches the program as 0 and then `code`.
struct PcKey {
  uint8_t code = 0;
  bool extended = false;
  bool operator==(const PcKey&) const = default;
};

// Esc's character, which ends the run and starts a terminal's sequences.
inline constexpr uint8_t kEscapeCode = 27;

// The keys without a character of their own, which every display maps its
// own key names onto.
enum class PcExtended : uint8_t {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PageUp, Left, Centre, Right, End, Down, PageDown, Insert, Delete,
  BackTab,
};

// Which modifier the BIOS reports a key with; Alt wins over Ctrl, Ctrl
// over Shift.
enum class PcModifier : uint8_t { None, Shift, Ctrl, Alt };

// The PC BIOS's scan codes: alone, with Shift, with Ctrl, with Alt. The
// keypad's centre (5 with Num Lock off) has only its own.
struct PcScanCodes {
  uint8_t plain, shift, ctrl, alt;
};
inline constexpr PcScanCodes kPcScanCodes[] = {
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},   {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112},  {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151},  {72, 72, 141, 152},  {73, 73, 132, 153},  {75, 75, 115, 155},
    {76, 76, 76, 76},    {77, 77, 116, 157},  {79, 79, 117, 159},  {80, 80, 145, 160},
    {81, 81, 118, 161},  {82, 82, 146, 162},  {83, 83, 147, 163},  {15, 15, 15, 15},
};

inline constexpr uint8_t PcScanCode(PcExtended key, PcModifier modifier = PcModifier::None) {
  const PcScanCodes& codes = kPcScanCodes[static_cast<uint8_t>(key)];
  switch (modifier) {
    case PcModifier::Shift:
      return codes.shift;
    case PcModifier::Ctrl:
      return codes.ctrl;
    case PcModifier::Alt:
      return codes.alt;
    default:
      return codes.plain;
  }
}

inline constexpr PcKey ExtendedPcKey(PcExtended key, PcModifier modifier = PcModifier::None) {
  return {PcScanCode(key, modifier), true};
}
