#!/usr/bin/env bash
# A long headless run under AddressSanitizer and UndefinedBehaviorSanitizer
# with a key list that types every code 0 to 255 and extended pairs, Esc
# last: no sanitizer report, and the peak memory of a 10^6-frame run within
# 1 MiB of that of a 10^3-frame run.
#   bench/soak.sh [SANITIZED_BINARY] [FRAMES]
set -euo pipefail
binary=${1:-build-sanitize/particles}
frames=${2:-1000000}
[ -x "$binary" ] || { echo "no sanitized binary at $binary (configure with -DPARTICLES_SANITIZE=ON)" >&2; exit 2; }

# Every code but Esc at a steady spacing, each also as an extended pair,
# then Esc in the last frame.
keys() {
  local span=$1 items=() frame=1 step code
  step=$(( span / 600 > 0 ? span / 600 : 1 ))
  for round in 1 2; do
    for code in $(seq 0 255); do
      [ "$code" -eq 27 ] && continue
      if [ "$round" -eq 1 ]; then items+=("$frame:#$code"); else items+=("$frame:#0" "$frame:#$code"); fi
      frame=$(( frame + step ))
      [ "$frame" -ge "$span" ] && break 2
    done
  done
  items+=("$span:Esc")
  local IFS=,
  echo "${items[*]}"
}

peak_kib() {
  local span=$1 out
  out=$(mktemp)
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    /usr/bin/time -f '%M' -o "$out" "$binary" --display headless --seed 12345 \
    --frames "$span" --keys "$(keys "$span")" >/dev/null
  cat "$out"
  rm -f "$out"
}

small=$(peak_kib 1000)
start=$(date +%s)
large=$(peak_kib "$frames")
echo "peak memory: $small KiB after 1000 frames, $large KiB after $frames frames ($(( $(date +%s) - start )) s)"
growth=$(( large - small ))
if [ "$growth" -gt 1024 ]; then
  echo "FAIL: grew by $growth KiB" >&2
  exit 1
fi
echo "ok: grew by $growth KiB, no sanitizer report"
