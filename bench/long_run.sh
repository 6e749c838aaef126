#!/usr/bin/env bash
# A run of the real program past 2^31 frames, all effects off and unpaced
# (about 12 s at 180 million frames a second), ended by SIGINT as a user
# would; then its replay from the saved run. Both must report a positive
# FPS figure, and the saved run must hold the whole frame count.
#   bench/long_run.sh [BINARY] [SECONDS]
set -euo pipefail
binary=${1:-build/particles}
seconds=${2:-40}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
limit=2147483648

fps_of() { sed -n 's/^FPS: \([0-9]*\)$/\1/p' "$1"; }

set +e
timeout -s INT "$seconds" "$binary" --display headless --seed 1 --keys 1:s,2:f,3:u,4:a \
  --save-run "$folder/off.txt" > "$folder/first.out"
status=$?
set -e
[ "$status" -eq 124 ] || { echo "the run did not last until SIGINT (status $status)" >&2; exit 1; }
frames=$(sed -n 's/.*--frames \([0-9]*\).*/\1/p' "$folder/off.txt")
fps=$(fps_of "$folder/first.out")
echo "run: $frames frames in $seconds s, FPS: $fps"
[ -n "$fps" ] && [ "$fps" -gt 0 ] || { echo "bad FPS figure: $(cat "$folder/first.out")" >&2; exit 1; }
if [ "$frames" -le "$limit" ]; then
  echo "only $frames frames: not past 2^31 in $seconds s on this machine (give more seconds)" >&2
  exit 1
fi

start=$(date +%s)
"$binary" --replay "$folder/off.txt" --display headless > "$folder/replay.out"
echo "replay: $(( $(date +%s) - start )) s, FPS: $(fps_of "$folder/replay.out")"
[ "$(fps_of "$folder/replay.out")" -gt 0 ]
