#!/usr/bin/env bash
# Frames a second as the program itself reports them: a headless run of
# all four effects, unpaced.   bench/frames_per_second.sh [BINARY] [FRAMES] [SEED]
set -euo pipefail
binary=${1:-build/particles}
frames=${2:-500000}
seed=${3:-1}
"$binary" --display headless --seed "$seed" --frames "$frames"
