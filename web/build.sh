#!/usr/bin/env bash
# Builds the web page with emscripten into web/dist/ (or the folder given
# as the first argument): index.html, page.js, page.css, particles.js and
# particles.wasm. The build tree is build-web/ beside the sources.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="${1:-$root/web/dist}"
build="${PARTICLES_WEB_BUILD:-$root/build-web}"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DPARTICLES_WEB_DIST="$(realpath -m "$dist")" >/dev/null
cmake --build "$build" -j "$(nproc)"
echo "page built in $dist"
