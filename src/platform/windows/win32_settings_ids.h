#pragma once
// The names of the settings dialog and its controls, shared by its template
// (data/windows/particles.rc, read by windres) and its code: plain macros,
// as a resource script takes them.
#define PARTICLES_SETTINGS_DIALOG 100
#define PARTICLES_SETTINGS_FPS 101
#define PARTICLES_SETTINGS_SEED 102
#define PARTICLES_SETTINGS_SNOW 103
#define PARTICLES_SETTINGS_FIREWORKS 104
#define PARTICLES_SETTINGS_FOUNTAINS 105
#define PARTICLES_SETTINGS_SWIRL 106
