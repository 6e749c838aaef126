#!/usr/bin/env bash
# Makes the program's icon from its own picture: frame 693 of seed 7, a
# square around a burst of sparks, blown up by a whole number with nearest
# pixels so that every pixel stays a sharp square in the palette's colours.
#   scripts/make-icon.sh PARTICLES_BINARY SIZE OUT.png
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 PARTICLES_BINARY SIZE OUT.png" >&2
  exit 2
fi
binary=$1 size=$2 out=$3
case "$size" in '' | *[!0-9]*) echo "$0: SIZE must be a whole number of pixels" >&2; exit 2 ;; esac

# The smallest whole scale that divides SIZE and keeps the square within
# 64 pixels of the screen, around a young ring of sparks.
scale=1
while [ $((size / scale)) -gt 64 ] || [ $((size % scale)) -ne 0 ]; do
  scale=$((scale + 1))
done
side=$((size / scale))
centre_x=362 centre_y=328

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$binary" --display headless --seed 7 --frames 693 --dump "$work/screen.png" >/dev/null
convert "$work/screen.png" \
  -crop "${side}x${side}+$((centre_x - side / 2))+$((centre_y - side / 2))" +repage \
  -filter point -resize "${size}x${size}" -strip "PNG24:$work/icon.png"
mv "$work/icon.png" "$out"
