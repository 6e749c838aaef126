#!/usr/bin/env bash
# A saved run of 10^5 --keys options read by --replay: the program must
# take it, and parse it well under a second (it took 44 s when the keys
# were sorted again after each option).   bench/many_keys.sh [BINARY] [COUNT]
set -euo pipefail
binary=${1:-build/particles}
count=${2:-100000}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# Backwards, the order that costs a sort the most.
{
  printf -- '--seed 1 --frames 1'
  for ((frame = count; frame >= 1; --frame)); do printf -- ' --keys %d:x' "$frame"; done
  printf '\n'
} > "$folder/run.txt"

start=$(date +%s%N)
"$binary" --replay "$folder/run.txt" --display headless > /dev/null
end=$(date +%s%N)
ms=$(( (end - start) / 1000000 ))
echo "$count --keys options parsed and run in $ms ms ($(wc -c < "$folder/run.txt") bytes)"
if [ "$ms" -ge 1000 ]; then
  echo "too slow: over a second" >&2
  exit 1
fi
