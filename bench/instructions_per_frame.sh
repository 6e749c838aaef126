#!/usr/bin/env bash
# Instructions per frame of the headless frame loop, counted by callgrind:
# the difference between an N-frame and a 1-frame run over N - 1, so that
# start-up and exit cancel out. Repeatable, unlike a time.
#   bench/instructions_per_frame.sh [BINARY] [FRAMES] [SEED]
set -euo pipefail
binary=${1:-build/particles}
frames=${2:-2001}
seed=${3:-1}
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" \
    --display headless --seed "$seed" --frames "$1" 2>&1 >/dev/null |
    sed -n 's/.*refs: *//p' | tr -d ,
}
one=$(count 1)
many=$(count "$frames")
echo "instructions per frame: $(( (many - one) / (frames - 1) )) (seed $seed, $frames frames)"
