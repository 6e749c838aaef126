#!/usr/bin/env bash
# How soon the program ends after what must end it at once: the window's
# screensaver woken (a key, a click, the pointer), the X server lost (within
# a second, paced, unpaced and in a given window), a destroyed window, Esc
# on a terminal (the program's Esc delay is a tenth of a second), a key in
# the terminal's screensaver mode; and where WINDOWS_BUILD (by default
# build-windows) has the Windows build and its test helpers and wine64 is
# installed, the Windows screensaver's preview (/p) whose window is
# destroyed, under Wine in a fresh prefix of its own. Prints the median and
# slowest of RUNS runs each, in milliseconds; the tests check only that
# these end the run. Needs Xvfb (scripts/install-debian-packages.sh
# --tests; --windows for Wine) and a build with tests and benchmarks; run
# it on a quiet machine for the figures. PROGRAM is the program measured,
# by default BUILD_DIR's (a sanitizer build's, say, for how long a loaded
# test may wait).
#   bench/promptness.sh [BUILD_DIR] [RUNS] [PROGRAM] [WINDOWS_BUILD]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
program=${3:-$build/particles}
windows=${4:-build-windows}
if [ ! -x "$build/bench/promptness" ]; then
  echo "no $build/bench/promptness: configure with -DPARTICLES_TESTS=ON -DPARTICLES_BENCH=ON and build" >&2
  exit 2
fi
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || true)
if [ -n "$wine" ] && [ -f "$windows/particles.scr" ] && [ -f "$windows/preview_host.exe" ]; then
  folder=$(mktemp -d "${TMPDIR:-/tmp}/promptness-wine.XXXXXX")
  cleanup() {
    WINEPREFIX=$folder/prefix "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
    rm -rf "$folder"
  }
  trap cleanup EXIT
  sh "$(dirname "$0")/../tests/windows/wine_prefix.sh" "$wine" "$folder/prefix" >/dev/null
  PARTICLES_WINDOWS_BUILD=$(realpath "$windows")
  export PARTICLES_WINDOWS_BUILD PARTICLES_WINE64=$wine WINEPREFIX=$folder/prefix
else
  echo "no Windows build with preview_host.exe in $windows, or no wine64: the preview is not measured" >&2
fi
"$build/bench/promptness" "$runs" "$(realpath "$program")"
