#pragma once

// SDL 2.26's Wayland keyboard hands libxkbcommon two things it cannot
// take. Guards in front of the two functions (the program's own
// definitions, which the dynamic linker gives SDL in place of
// libxkbcommon's) take them in hand:
// - Before the compositor has named the keyboard's layout, SDL looks keys
//   up in layout XKB_LAYOUT_INVALID, which libxkbcommon 1.5 (Debian 12's;
//   mended upstream in 2025) wraps to
//   one past the last layout of a key that has one: it then reads past the
//   key's layouts and crashes, or finds a wrong key. It happens with every
//   keyboard whose layout has no name (wtype's, an on-screen keyboard's)
//   as the window first gets it with a key held. The guard looks such keys
//   up in the first layout.
// - A keyboard whose keymap never came or did not compile leaves SDL's
//   state null, which it still hands over with the modifiers; the guard
//   ignores those.
// Looks up libxkbcommon's own functions; call before SDL's video starts.
// False when there is no libxkbcommon behind them (nothing to guard).
bool GuardKeymapCalls();
