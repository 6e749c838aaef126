#!/bin/sh
# Makes a fresh Wine prefix for the tests under Wine, shared by the tests
# of one run: wine_prefix.sh WINE64 PREFIX. An old one is removed first,
# so that no setting of an earlier run (the screensaver's registry values)
# is left.
set -eu
wine=$1 prefix=$2
wineserver=$(dirname "$wine")/wineserver
[ -d "$prefix" ] && WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
# No display: nothing of the start-up needs one, and no dialog can wait.
env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1
WINEPREFIX="$prefix" "$wineserver" -w
[ -f "$prefix/system.reg" ] || { echo "wine_prefix.sh: wineboot made no prefix in $prefix"; exit 1; }
echo "Wine prefix ready: $prefix"
