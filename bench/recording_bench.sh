#!/usr/bin/env bash
# Size and speed of a recording: a 1000-frame headless run of all four
# effects, one GIF frame for every 2 frames. Targets: at most 1.8 MB, under
# a second (best of three runs), and gifsicle -O3 (Debian gifsicle) finds
# less than 10% to gain on it. Exits 1 when a target is missed.
#   bench/recording_bench.sh [BINARY] [SEED...]
set -euo pipefail
binary=${1:-build/particles}
shift || true
seeds=("${@:-1}")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
missed=0

for seed in "${seeds[@]}"; do
  gif="$folder/run-$seed.gif"
  best=""
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$binary" --display headless --seed "$seed" --frames 1000 --record "$gif" >/dev/null
    took=$(( ($(date +%s%N) - start) / 1000000 ))
    if [[ -z $best || $took -lt $best ]]; then best=$took; fi
  done
  size=$(stat -c %s "$gif")
  line="seed $seed: $size bytes in ${best} ms"
  if command -v gifsicle >/dev/null; then
    gifsicle -O3 "$gif" -o "$folder/optimised.gif"
    optimised=$(stat -c %s "$folder/optimised.gif")
    gain=$(( (size - optimised) * 1000 / size ))
    line+=", gifsicle -O3: $optimised bytes ($((gain / 10)).$((gain % 10))% smaller)"
    if (( gain >= 100 )); then line+="  [gifsicle gains 10% or more]"; missed=1; fi
  else
    line+=", gifsicle not installed"
  fi
  if (( size > 1800000 )); then line+="  [over 1.8 MB]"; missed=1; fi
  if (( best >= 1000 )); then line+="  [1 s or more]"; missed=1; fi
  echo "$line"
done
exit "$missed"
