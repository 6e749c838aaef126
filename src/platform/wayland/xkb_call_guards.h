#pragma once

// SDL 2.26's Wayland keyboard hands libxkbcommon what it cannot take, and
// the window's thread crashes inside libxkbcommon. Guards in front of the
// functions concerned (the program's own definitions, which the dynamic
// linker gives SDL in place of libxkbcommon's) take it in hand:
// - Until the compositor's first modifiers event tells the layout, SDL
//   looks up keys in layout XKB_LAYOUT_INVALID, which libxkbcommon 1.5
//   (Debian 12's; mended upstream in 2025) wraps to one past the last
//   layout of a key that has one: it reads past the key's layouts and
//   crashes, or finds a wrong key. SDL does so for keyboards whose layout
//   has no name (wtype's, an on-screen keyboard's), for the keys held as
//   the window first gets the keyboard. The guard looks such keys up in
//   the first layout.
// - A keyboard whose keymap did not come or did not compile (a virtual
//   keyboard that has typed nothing yet) leaves SDL's keymap and state
//   null, which SDL still hands over when the modifiers come, and for
//   every key of a keyboard taken for virtual before. The guards ignore
//   a null keymap or state.
// Looks up libxkbcommon's own functions; called before SDL's video starts.
// False when there is no libxkbcommon behind them (nothing to guard).
bool GuardKeymapCalls();
