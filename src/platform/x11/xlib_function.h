#pragma once
#include <dlfcn.h>

// Xlib's functions for SDL's window, reached through the dynamic linker,
// as SDL may load a libX11 of its own rather than the one the program
// links. Null where no libX11 is loaded.
inline void* XlibSymbol(const char* name) {
  if (void* found = dlsym(RTLD_DEFAULT, name)) {
    return found;
  }
  // An SDL that loads libX11 itself keeps it out of the global scope.
  void* found = nullptr;
  if (void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD)) {
    found = dlsym(library, name);
    dlclose(library);
  }
  return found;
}

template <typename Function>
Function XlibFunction(const char* name) {
  return reinterpret_cast<Function>(XlibSymbol(name));
}
