#!/usr/bin/env bash
# Frame rate of the unpaced loop with the window display under Xvfb, next
# to the headless figure for the same seed and frames. The window draws on
# its own thread, so the loop should keep at least 90% of its speed.
#
# Usage: bench/window_bench.sh [BINARY] [FRAMES] [ROUNDS]
# Runs alternate between the two displays so that a busy machine slows
# both alike; the median of each is compared.
set -euo pipefail

binary=${1:-build-window/particles}
frames=${2:-1000000}
rounds=${3:-5}
seed=1

if ! command -v Xvfb >/dev/null; then
  echo "window_bench: Xvfb is not installed (Debian package xvfb)" >&2
  exit 2
fi

# Xvfb picks a free display number itself and writes it to the pipe.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
read -r -t 10 number <&"$ready"
export DISPLAY=":$number"

# One run: prints "PROGRAM_FPS WALL_FPS".
run() {
  local start end figure
  start=$(date +%s.%N)
  figure=$("$binary" --display "$1" --seed "$seed" --frames "$frames" | sed -n 's/^FPS: //p')
  end=$(date +%s.%N)
  echo "$figure $(echo "$frames / ($end - $start)" | bc)"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

headless=()
window=()
for ((i = 1; i <= rounds; i++)); do
  headless+=("$(run headless)")
  window+=("$(run window)")
  echo "round $i: headless ${headless[-1]}   window ${window[-1]}   (program's figure, wall clock)"
done

for column in 1 2; do
  h=$(printf '%s\n' "${headless[@]}" | cut -d' ' -f$column | median)
  w=$(printf '%s\n' "${window[@]}" | cut -d' ' -f$column | median)
  name=$([ $column = 1 ] && echo "program's FPS figure" || echo "wall-clock frames/s")
  echo "$name: headless $h, window $w, ratio $(echo "scale=3; $w / $h" | bc)"
done
