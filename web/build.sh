#!/usr/bin/env bash
# Builds the web page with emscripten into web/dist/ (or the folder given
# as the first argument): the page's files, particles.js, particles.wasm,
# its icons and its service worker. The build tree is build-web/ beside
# the sources. The icons are drawn by the native program: PARTICLES_NATIVE,
# else build/particles or build-web-native/particles, else one built into
# build-web-native/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="${1:-$root/web/dist}"
build="${PARTICLES_WEB_BUILD:-$root/build-web}"
native="${PARTICLES_NATIVE:-}"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
if [ -z "$native" ]; then
  for candidate in "$root/build/particles" "$root/build-web-native/particles"; do
    if [ -x "$candidate" ]; then
      native=$candidate
      break
    fi
  done
fi
if [ -z "$native" ]; then
  cmake -S "$root" -B "$root/build-web-native" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build-web-native" -j "$jobs" --target particles
  native="$root/build-web-native/particles"
fi
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DPARTICLES_WEB_DIST="$(realpath -m "$dist")" -DPARTICLES_NATIVE="$(realpath "$native")" >/dev/null
cmake --build "$build" -j "$jobs"
echo "page built in $dist"
