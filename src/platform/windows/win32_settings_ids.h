#pragma once
// The names of the settings dialog and its controls, shared by its template
// (data/windows/particles.rc, read by windres) and its code: plain macros,
// as a resource script takes them.
#define PARTICLES_SETTINGS_DIALOG 100
#define PARTICLES_SETTINGS_FPS 101
#define PARTICLES_SETTINGS_SEED 102
// Then one box for each effect, in the effect table's order, made by the
// code (win32_settings_dialog.cpp).
#define PARTICLES_SETTINGS_FIRST_EFFECT 103
