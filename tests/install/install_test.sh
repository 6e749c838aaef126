#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts every file where programs'
# files are found, and the installed program runs.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
. "$(dirname "$0")/needs.sh"
needs identify imagemagick
needs desktop-file-validate desktop-file-utils
needs man man-db
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for file in bin/particles share/man/man6/particles.6 share/applications/particles.desktop \
  share/bash-completion/completions/particles share/doc/particles/copyright \
  share/doc/particles/changelog.gz; do
  [ -s "$prefix/$file" ] || fail "missing $file"
done
[ -x "$prefix/bin/particles" ] || fail "bin/particles is not executable"
cmp -s "$build/particles.xml" "$prefix/share/xscreensaver/config/particles.xml" ||
  fail "the xscreensaver settings are not installed"
cmp -s "$build/particles.bash-completion" "$prefix/share/bash-completion/completions/particles" ||
  fail "the bash completion is not installed"
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/particles.png
  [ "$(identify -format '%wx%h' "$icon" 2>&1)" = "${size}x${size}" ] || fail "icon $icon is not ${size}x${size}"
done
# The scalable icon is the same picture: drawn at 64 px it is the 256 px
# icon's every fourth pixel.
icons=$prefix/share/icons/hicolor
work=$(mktemp -d)
export MAGICK_TEMPORARY_PATH=$work  # ImageMagick's own scratch files go with the rest
convert "$icons/scalable/apps/particles.svg" "PNG24:$work/svg.png" &&
  convert "$icons/256x256/apps/particles.png" -sample 64x64 "PNG24:$work/png.png" &&
  [ "$(compare -metric AE "$work/svg.png" "$work/png.png" null: 2>&1)" = 0 ] ||
  fail "the scalable icon differs from the PNG icons"
desktop-file-validate "$prefix/share/applications/particles.desktop" || fail "desktop entry"
MANPATH=$prefix/share/man man -w 6 particles >/dev/null || fail "man -w does not find the page"

"$prefix/bin/particles" --display headless --seed 7 --frames 50 --dump "$work/screen.png" >/dev/null ||
  fail "the installed program did not run"
"$build/particles" --display headless --seed 7 --frames 50 --dump "$work/built.png" >/dev/null
cmp -s "$work/screen.png" "$work/built.png" || fail "the installed program draws another screen"
rm -rf "$work"
[ $failed -eq 0 ] && echo "install: $(find "$prefix" -type f | wc -l) files in place"
exit $failed
