#!/usr/bin/env bash
# Makes the program's scalable icon: the 16-pixel square of the PNG icons
# (scripts/make-icon.sh), a 4 x 4 block of a 64-unit SVG for every lit pixel on
# black, drawn with crisp edges so that it scales as sharply as the
# nearest-pixel PNGs.
#   scripts/make-svg-icon.sh PARTICLES_BINARY OUT.svg
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 PARTICLES_BINARY OUT.svg" >&2
  exit 2
fi
binary=$1 out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$(dirname "$0")/make-icon.sh" "$binary" 16 "$work/icon.png"
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64" shape-rendering="crispEdges">'
  echo '<rect width="64" height="64" fill="#000000"/>'
  # ImageMagick's pixel list: "X,Y: (R,G,B)  #RRGGBB  name".
  convert "$work/icon.png" txt:- | awk -F'[,: ]+' '
    /^#/ { next }
    $0 !~ / #000000 / {
      match($0, /#[0-9A-Fa-f]+/)
      # Sixteen unit squares rather than one of 4 units, which renderers
      # blend at its edges.
      for (dy = 0; dy < 4; ++dy) for (dx = 0; dx < 4; ++dx)
        printf "<rect x=\"%d\" y=\"%d\" width=\"1\" height=\"1\" fill=\"%s\"/>\n", 4 * $1 + dx, 4 * $2 + dy, substr($0, RSTART, RLENGTH)
    }'
  echo '</svg>'
} >"$work/icon.svg"
mv "$work/icon.svg" "$out"
