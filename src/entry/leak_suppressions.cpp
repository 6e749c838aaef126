// Sanitizer builds only: blocks that system libraries keep until the
// process ends, on purpose, and that LeakSanitizer would report as ours.
// The program's own allocations are never suppressed.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"  // SDL's connection to the session bus
         "leak:/dri/\n"         // the GL driver's state for the process
         "leak:libEGL_mesa.so\n"  // and Mesa's EGL's
         // After the X server is lost SDL is never shut down, as that would
         // talk to the dead server; its state is left to the exit.
         "leak:libSDL2-2.0.so\n"
         // SDL 2.26 on Wayland puts each new keymap of the keyboard (a
         // virtual keyboard's, a change of layout) in place of the last
         // without freeing it, its state and compose tables; libxkbcommon's
         // frames are all the stack shows of it.
         "leak:libxkbcommon.so\n"
         // And a few of SDL's Wayland objects: libwayland-client keeps no
         // frame pointers, so its frames are all the stack shows of them
         // (the program's own, in wayland_surface.cpp, are all destroyed).
         "leak:libwayland-client.so\n";
}

// The list of suppressions used would end up in every run's stderr.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
