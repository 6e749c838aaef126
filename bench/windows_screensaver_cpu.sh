#!/usr/bin/env bash
# CPU of the Windows screensaver under Wine against the Linux build's given
# window, each at 60 frames a second on its own 1280 x 1024 Xvfb screen:
# particles.scr /s (full screen over the whole screen) and
# `particles --root --fps 60`, each animating (every effect on) and idle
# (every effect off: nothing changes on the screen). For each, the
# program's CPU time (every thread, user and system, from /proc) over
# SECONDS after WARMUP seconds, and the X server's; for Wine also its
# wineserver's.
#
# Usage: bench/windows_screensaver_cpu.sh [LINUX_BINARY] [WINDOWS_BUILD] [SECONDS] [WARMUP]
set -euo pipefail

linux=${1:-build/particles}
windows=${2:-build-windows}
seconds=${3:-15}
warmup=${4:-3}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
prefix=$(mktemp -d "${TMPDIR:-/tmp}/screensaver-cpu.XXXXXX")
export WINEPREFIX=$prefix/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
hz=$(getconf CLK_TCK)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# The wineserver of our prefix (other users' and prefixes' are not ours).
our_wineserver() {
  local pid
  for pid in $(pgrep -f "^$(dirname "$wine")/wineserver" || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return
    fi
  done
}
percent() { echo "scale=1; 100 * $1 / $hz / $seconds" | bc; }

# measure LABEL COMMAND...: the program on a fresh X server.
measure() {
  local label=$1
  shift
  exec {ready}<> <(:)
  Xvfb -displayfd "$ready" -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
  local xvfb=$!
  local number
  read -r -t 10 number <&"$ready"
  DISPLAY=":$number" "$@" >/dev/null 2>"$prefix/errors" &
  local program=$!
  sleep "$warmup"
  local server=""
  [ "$1" = "$wine" ] && server=$(our_wineserver)
  local p0 x0 s0=0
  p0=$(ticks $program)
  x0=$(ticks $xvfb)
  [ -n "$server" ] && s0=$(ticks "$server")
  sleep "$seconds"
  local p1 x1 s1=0
  p1=$(ticks $program)
  x1=$(ticks $xvfb)
  [ -n "$server" ] && s1=$(ticks "$server")
  printf '%-40s program %5s%%   X server %5s%%' "$label" "$(percent $((p1 - p0)))" \
    "$(percent $((x1 - x0)))"
  [ -n "$server" ] && printf '   wineserver %5s%%' "$(percent $((s1 - s0)))"
  echo
  kill $program 2>/dev/null || true
  wait $program 2>/dev/null || true
  # Wine's own processes go before their X server does.
  [ "$1" = "$wine" ] && { "$(dirname "$wine")/wineserver" -k || true; }
  kill $xvfb
  wait $xvfb 2>/dev/null || true
}

env -u DISPLAY "$wine" wineboot -i >/dev/null 2>&1
WINEPREFIX=$WINEPREFIX "$(dirname "$wine")/wineserver" -w

# The screensaver's settings: 60 frames a second, seed 1 as the Linux
# runs, the effects named.
# Wine's desktop process keeps the display its server started with: the
# screensaver's must start afresh on its own X server.
screensaver_effects() {
  env -u DISPLAY "$wine" reg add 'HKCU\Software\Particles' /v Fps /t REG_DWORD /d 60 /f >/dev/null 2>&1
  env -u DISPLAY "$wine" reg add 'HKCU\Software\Particles' /v Seed /t REG_DWORD /d 1 /f >/dev/null 2>&1
  env -u DISPLAY "$wine" reg add 'HKCU\Software\Particles' /v Effects /t REG_SZ /d "$1" /f >/dev/null 2>&1
  WINEPREFIX=$WINEPREFIX "$(dirname "$wine")/wineserver" -k || true
  WINEPREFIX=$WINEPREFIX "$(dirname "$wine")/wineserver" -w
}
echo "CPU of one core over $seconds s, after $warmup s, 60 frames a second, 1280 x 1024:"
measure "particles --root --fps 60 (Linux)" "$linux" --root --fps 60 --seed 1
screensaver_effects sfua
measure "particles.scr /s (Wine)" "$wine" "$windows/particles.scr" /s
measure "particles --root, effects none (Linux)" "$linux" --root --fps 60 --seed 1 --effects none
screensaver_effects ""
measure "particles.scr /s, effects none (Wine)" "$wine" "$windows/particles.scr" /s
rm -rf "$prefix"
