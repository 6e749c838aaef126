#!/usr/bin/env bash
# What getting the picture onto the screen costs, display by display, at 60
# frames a second on a 1280 x 1024 Xvfb screen, with the floor beside them:
# bench/display_floor.cpp, which doubles the picture into 32-bit pixels and
# puts it with one XShmPutImage a frame, and does nothing else.
#
# The Wayland rows run the program full screen on a headless sway (an
# output of the same 1280 x 1024, no XWayland), as an unprivileged user
# (nobody, when run as root), with only WAYLAND_DISPLAY set; its server
# column is sway's CPU.
#
# Each row runs for WARMUP + SECONDS seconds; over the last SECONDS, from
# /proc: the CPU of the program (every thread, user and system), of the X
# server (or sway), and of the terminal emulator for the terminal rows, as percent
# of one core; the bytes a second the program wrote (wchar: for the
# terminal rows what it sends its terminal, for the X rows what it sends
# through the X socket, shared memory not counted); at the end its peak
# memory (VmHWM) and its threads.
#
# Usage: bench/display_cpu.sh [BUILD_DIR] [SECONDS] [WARMUP]
#   ROWS="floor sdl sdl-software sdl-gpu given wayland wayland-gpu kitty sixel"
#   picks the rows (default: all; sdl-gpu only where the program has
#   --renderer; the Wayland rows only where sway is installed).
set -euo pipefail

build=$(realpath "${1:-build}")
seconds=${2:-15}
warmup=${3:-3}
binary=$build/particles
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=headless_sway.sh
source "$here/headless_sway.sh"

for tool in Xvfb openbox kitty xterm c++; do
  if ! command -v "$tool" >/dev/null; then
    echo "display_cpu: $tool is not installed (scripts/install-debian-packages.sh --tests)" >&2
    exit 2
  fi
done
[ -x "$binary" ] || { echo "display_cpu: no program at $binary" >&2; exit 2; }

folder=$(mktemp -d "${TMPDIR:-/tmp}/display-cpu.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$folder"
}
trap cleanup EXIT

floor=$build/bench/display_floor
if [ ! -x "$floor" ]; then
  floor=$folder/display_floor
  c++ -std=c++20 -O2 "$here/display_floor.cpp" -o "$floor" -lX11 -lXext
fi

exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
xvfb=$!
pids+=("$xvfb")
read -r -t 10 number <&"$ready"
export DISPLAY=":$number"

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
written() { awk '/^wchar:/ {print $2}' "/proc/$1/io" 2>/dev/null || echo 0; }
status_field() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status" 2>/dev/null; }
percent() { echo "scale=2; 100 * $1 / $hz / $2" | bc | sed 's/^\./0./'; }

wait_for_file() {
  for _ in $(seq 200); do [ -s "$1" ] && return 0; sleep 0.05; done
  return 1
}

server=""  # the display server of the row: the X server, or sway

# measure NAME PROGRAM_PID [TERMINAL_PID]: one row of the table.
measure() {
  local name=$1 program=$2 terminal=${3:-}
  local xvfb=${server:-$xvfb}
  sleep "$warmup"
  local p0 x0 t0=0 w0 start p1 x1 t1=0 w1 end
  p0=$(ticks "$program"); x0=$(ticks "$xvfb"); w0=$(written "$program")
  [ -n "$terminal" ] && t0=$(ticks "$terminal")
  start=$(date +%s.%N)
  sleep "$seconds"
  p1=$(ticks "$program"); x1=$(ticks "$xvfb"); w1=$(written "$program")
  [ -n "$terminal" ] && t1=$(ticks "$terminal")
  end=$(date +%s.%N)
  local memory threads elapsed
  if [ ! -d "/proc/$program" ]; then
    printf '| %s | ended early | | | | | |\n' "$name" >>"$folder/table"
    return
  fi
  memory=$(status_field "$program" VmHWM || true)
  threads=$(status_field "$program" Threads || true)
  elapsed=$(echo "$end - $start" | bc)
  local term_cpu=""
  [ -n "$terminal" ] && term_cpu="$(percent $((t1 - t0)) "$elapsed")%"
  printf '| %s | %s%% | %s%% | %s | %s KB/s | %s MiB | %s |\n' "$name" \
    "$(percent $((p1 - p0)) "$elapsed")" "$(percent $((x1 - x0)) "$elapsed")" "$term_cpu" \
    "$(echo "($w1 - $w0) / $elapsed / 1000" | bc)" "$((${memory:-0} / 1024))" "${threads:-?}" \
    >>"$folder/table"
}

finish() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# row_x NAME [ENV=VALUE...] -- ARGS...: the program itself on the X server.
row_x() {
  local name=$1
  shift
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  env "${env[@]}" "$binary" --seed 1 --fps 60 "$@" >/dev/null 2>"$folder/stderr" &
  local pid=$!
  measure "$name" "$pid"
  finish "$pid"
}

# row_terminal NAME MODE TERMINAL...: the program in a terminal emulator
# that runs the command after it.
row_terminal() {
  local name=$1 mode=$2
  shift 2
  rm -f "$folder/pid"
  "$@" sh -c "echo \$\$ >'$folder/pid'; exec '$binary' --display terminal --terminal-mode $mode --seed 1 --fps 60" \
    >/dev/null 2>&1 &
  local terminal=$!
  if wait_for_file "$folder/pid"; then
    measure "$name" "$(cat "$folder/pid")" "$terminal"
    finish "$(cat "$folder/pid")"
  else
    printf '| %s | did not start | | | | | |\n' "$name" >>"$folder/table"
  fi
  kill "$terminal" 2>/dev/null || true
  wait "$terminal" 2>/dev/null || true
}

with_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  pids+=("$manager")
  sleep 1
}

without_manager() {
  kill "$manager" 2>/dev/null || true
  wait "$manager" 2>/dev/null || true
}

# row_wayland NAME ARGS...: the program full screen on sway.
row_wayland() {
  local name=$1
  shift
  as_wayland_user "$wayland_program" --seed 1 --fps 60 --display window --fullscreen "$@" \
    >/dev/null 2>"$folder/stderr" &
  local pid=$!
  # The program itself, under runuser and env.
  for _ in $(seq 100); do
    program=$(pgrep -f -n "^$wayland_program" || true)
    [ -n "$program" ] && break
    sleep 0.05
  done
  measure "$name" "${program:-$pid}"
  finish "${program:-$pid}"
  wait "$pid" 2>/dev/null || true
}

rows=${ROWS:-floor sdl sdl-software sdl-gpu given wayland wayland-gpu kitty sixel}
has_renderer=false
"$binary" --help | grep -q -- '--renderer' && has_renderer=true
wanted() { [[ " $rows " == *" $1 "* ]]; }

: >"$folder/table"
if wanted floor; then
  "$floor" &
  pid=$!
  measure "floor: doubled, one XShmPutImage a frame" "$pid"
  finish "$pid"
fi
if wanted sdl || wanted sdl-software || wanted sdl-gpu; then
  with_manager
  wanted sdl && row_x "SDL full screen, openbox, default renderer" -- --display window --fullscreen
  if wanted sdl-software && $has_renderer; then
    row_x "SDL full screen, openbox, --renderer software" -- --display window --fullscreen --renderer software
  elif wanted sdl-software; then
    row_x "SDL full screen, openbox, SDL_RENDER_DRIVER=software" \
      SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 -- --display window --fullscreen
  fi
  if wanted sdl-gpu && $has_renderer; then
    row_x "SDL full screen, openbox, --renderer gpu" -- --display window --fullscreen --renderer gpu
  fi
  without_manager
fi
wanted given && row_x "given window (--root)" -- --root
if (wanted wayland || wanted wayland-gpu) && command -v sway >/dev/null; then
  start_sway "$folder" "$binary" 'output HEADLESS-1 mode 1280x1024'
  server=$sway_pid
  pids+=("$sway_pid")
  wanted wayland && row_wayland "Wayland full screen, sway, default renderer"
  wanted wayland-gpu && $has_renderer && row_wayland "Wayland full screen, sway, --renderer gpu" --renderer gpu
  kill "$sway_pid" 2>/dev/null || true
  server=""
fi
if wanted kitty; then
  row_terminal "kitty, scale 2 (LIBGL_ALWAYS_SOFTWARE=1)" kitty \
    env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o initial_window_width=1280 \
    -o initial_window_height=1024 -o remember_window_size=no -o window_padding_width=0 \
    -o font_size=10 -T particles-bench
fi
if wanted sixel; then
  # 128 x 51 cells of 10 x 20 pixels: 1280 x 1020, room for the picture at 2x.
  row_terminal "xterm -ti vt340 sixel, scale 2" sixel \
    xterm -b 0 -bw 0 -fn 10x20 -geometry 128x51+0+0 -ti vt340 -xrm 'XTerm*decTerminalID: vt340' \
    -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*maxGraphicSize: 2000x2000' -T particles-bench -e
fi

echo "60 frames a second on a 1280 x 1024 Xvfb screen; CPU over $seconds s after $warmup s; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| display | program | X server or sway | terminal | written | peak memory | threads |"
echo "|---|---|---|---|---|---|---|"
cat "$folder/table"
