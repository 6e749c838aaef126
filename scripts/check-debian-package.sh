#!/usr/bin/env bash
# Checks the Debian package as a user gets it, on this machine (as root):
# lintian finds no error; `apt-get install` of the file installs a program
# that runs, with its manual page and a valid desktop entry; `apt-get
# remove` takes away every file it brought.
#   scripts/check-debian-package.sh BUILD_DIR
set -euo pipefail
build=$1
debs=("$build"/particles_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one package in $build, found: ${debs[*]}" >&2; exit 1; }
deb=$(realpath "${debs[0]}")
version=$(dpkg-deb -f "$deb" Version)
apt=(apt-get -o DPkg::Lock::Timeout=900 -y -qq)
failed=0
fail() { echo "FAIL: $*"; failed=1; }
export DEBIAN_FRONTEND=noninteractive

echo "lintian:"
lintian --fail-on error "$deb" || fail "lintian reports an error"

"${apt[@]}" install --reinstall "$deb" >/dev/null
# The package's own program, whatever else on PATH has the name.
particles=$(dpkg -L particles | grep -E '/(bin|games)/particles$')
[ "$("$particles" --version)" = "particles $version" ] || fail "$particles --version says '$("$particles" --version)', the package is $version"
man -w 6 particles >/dev/null || fail "man -w 6 particles finds no page"
desktop-file-validate /usr/share/applications/particles.desktop || fail "the installed desktop entry is not valid"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$particles" --display headless --seed 7 --frames 300 --dump "$work/installed.png" >/dev/null ||
  fail "the installed program's headless run failed"
"$build/particles" --display headless --seed 7 --frames 300 --dump "$work/built.png" >/dev/null
cmp -s "$work/installed.png" "$work/built.png" || fail "the installed program draws another screen than the built one"

# What the package put there, files apart from folders.
dpkg -L particles >"$work/list"
files=() folders=()
while IFS= read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then folders+=("$path"); else files+=("$path"); fi
done <"$work/list"
[ ${#files[@]} -gt 0 ] || fail "the package lists no file"
"${apt[@]}" remove particles >/dev/null
for path in "${files[@]}"; do
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "left behind after removal: $path"
done
# A folder may stay only while another package owns it or something else is in it.
for path in "${folders[@]}"; do
  if [ -d "$path" ] && ! dpkg -S "$path" >/dev/null 2>&1 && [ -z "$(ls -A "$path")" ]; then
    fail "empty folder of ours left behind: $path"
  fi
done
[ $failed -eq 0 ] && echo "package $version: installed, checked and removed, ${#files[@]} files"
exit $failed
