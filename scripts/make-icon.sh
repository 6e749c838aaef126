#!/usr/bin/env bash
# Makes the program's icon from its own picture: frame 77 of seed 1, the
# 16 x 16 square filled by a young burst of light cyan and magenta sparks,
# blown up by a whole number with nearest pixels so that every pixel stays
# a sharp square in the palette's colours. At 16 pixels it is the screen's
# own pixels; it reads on a dark panel (bright sparks) and on a light one
# (a dark square). The window shows the same files as its icon. A size
# that is no multiple of 16 (Windows asks for 20, 24 and 40) gets the
# square at the largest whole scale that fits, centred on black, so that
# its pixels stay as sharp.
# With a PADDED side, the icon sits in the middle of a black square that
# large: a maskable icon, whose picture stays inside the circle that any
# mask leaves (for SIZE at most 0.56 of PADDED).
#   scripts/make-icon.sh PARTICLES_BINARY SIZE OUT.png [PADDED]   (SIZE: 16 or more)
set -euo pipefail
if [ $# -ne 3 ] && [ $# -ne 4 ]; then
  echo "usage: $0 PARTICLES_BINARY SIZE OUT.png [PADDED]" >&2
  exit 2
fi
binary=$1 size=$2 out=$3 padded=${4:-$2}
case "$size$padded" in '' | *[!0-9]*) echo "$0: SIZE and PADDED must be whole numbers of pixels" >&2; exit 2 ;; esac
side=16 left=344 top=340
if [ "$size" -lt "$side" ]; then
  echo "$0: SIZE must be $side or more" >&2
  exit 2
fi
drawn=$((size / side * side))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$binary" --display headless --seed 1 --frames 77 --dump "$work/screen.png" >/dev/null
convert "$work/screen.png" -crop "${side}x${side}+${left}+${top}" +repage \
  -filter point -resize "${drawn}x${drawn}" \
  -background black -gravity center -extent "${padded}x${padded}" -strip "PNG24:$work/icon.png"
mv "$work/icon.png" "$out"
