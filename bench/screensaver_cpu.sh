#!/usr/bin/env bash
# CPU time of the whole process (every thread, user and system) for a run
# paced at 60 frames a second, as a screensaver runs for hours: headless,
# in a full-screen 1280 x 1024 window (SDL, under a window manager), and
# in a 1280 x 1024 window it is handed (the root window, as xscreensaver
# hands over its own). Under Xvfb all drawing is software rendering, done
# partly by the X server, which is not counted here; the server's own CPU
# time is printed beside it.
#
# Usage: bench/screensaver_cpu.sh [BINARY] [SECONDS]
set -euo pipefail

binary=${1:-build/particles}
seconds=${2:-20}
frames=$((seconds * 60))

for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "screensaver_cpu: $tool is not installed (scripts/install-debian-packages.sh --tests)" >&2
    exit 2
  fi
done

exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
xvfb=$!
read -r -t 10 number <&"$ready"
export DISPLAY=":$number"
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'kill $manager $xvfb 2>/dev/null' EXIT
sleep 2

# Clock ticks of user and system time of a process, from /proc.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One run of $frames frames at 60: prints "PROCESS_CPU% SERVER_CPU%".
run() {
  local server_before server_after
  server_before=$(ticks $xvfb)
  local TIMEFORMAT="%U %S %R"
  local times
  times=$( { time "$binary" --seed 1 --fps 60 --frames "$frames" "$@" >/dev/null; } 2>&1 | tail -1)
  server_after=$(ticks $xvfb)
  read -r user system real <<<"$times"
  local hz
  hz=$(getconf CLK_TCK)
  printf '%.1f %.1f\n' "$(echo "scale=3; 100 * ($user + $system) / $real" | bc)" \
         "$(echo "scale=3; 100 * ($server_after - $server_before) / $hz / $real" | bc)"
}

report() {
  read -r process server <<<"$(run "${@:2}")"
  printf '%-34s %6s%% of a core   (X server: %s%%)\n' "$1" "$process" "$server"
}

echo "$frames frames at 60 a second, CPU time over wall-clock time:"
report "headless" --display headless
report "window, full screen 1280 x 1024" --display window --fullscreen
report "given window (root), 1280 x 1024" --root
