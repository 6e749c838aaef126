#!/usr/bin/env bash
# How soon the program ends after what must end it at once: the window's
# screensaver woken (a key, a click, the pointer), the X server lost (within
# a second, paced, unpaced and in a given window), a destroyed window, Esc
# on a terminal (the program's Esc delay is a tenth of a second), a key in
# the terminal's screensaver mode. Prints the median and slowest of RUNS
# runs each, in milliseconds; the tests check only that these end the run.
# Needs Xvfb (scripts/install-debian-packages.sh --tests) and a build with
# tests and benchmarks; run it on a quiet machine for the figures. PROGRAM
# is the program measured, by default BUILD_DIR's (a sanitizer build's,
# say, for how long a loaded test may wait).
#   bench/promptness.sh [BUILD_DIR] [RUNS] [PROGRAM]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
program=${3:-$build/particles}
if [ ! -x "$build/bench/promptness" ]; then
  echo "no $build/bench/promptness: configure with -DPARTICLES_TESTS=ON -DPARTICLES_BENCH=ON and build" >&2
  exit 2
fi
"$build/bench/promptness" "$runs" "$(realpath "$program")"
