#!/usr/bin/env bash
# How many fresh runs of the window on Wayland a virtual keyboard's keys
# crash, on a headless sway (as nobody when run as root): each run starts
# the program, waits for its window, sends a key with wtype (a keyboard
# that appears with the key, as the first key of wtype or of an on-screen
# keyboard does), then Esc; a run that ends by a signal counts, and one
# that Esc did not end (its key came before the window had the keyboard).
# (A keyboard left behind by another that typed and went, which crashed
# every run, is tests/wayland_test.cpp's.)
#
# Usage: bench/wayland_key_crashes.sh [BUILD_DIR] [RUNS] [PROGRAM_ARGS...]
#   (e.g. --renderer gpu, for a build whose default window does not open)
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-50}
program_args=("${@:3}")
for tool in sway swaymsg wtype; do
  if ! command -v "$tool" >/dev/null; then
    echo "wayland_key_crashes: $tool is not installed (scripts/install-debian-packages.sh --tests)" >&2
    exit 2
  fi
done
[ -x "$build/particles" ] || { echo "wayland_key_crashes: no program at $build/particles" >&2; exit 2; }

folder=$(mktemp -d "${TMPDIR:-/tmp}/wayland-keys.XXXXXX")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=headless_sway.sh
source "$here/headless_sway.sh"
start_sway "$folder" "$build/particles"
cleanup() {
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT

window_shown() { as_wayland_user swaymsg -t get_tree | grep -q '"app_id": "particles"'; }

# one_run [KEYBOARD_PID]: prints how the run ended.
one_run() {
  as_wayland_user "$wayland_program" --fps 60 "${program_args[@]}" >/dev/null 2>&1 &
  local program=$!
  for _ in $(seq 200); do
    window_shown && break
    kill -0 "$program" 2>/dev/null || break  # ended (crashed) before its window showed
    sleep 0.05
  done
  as_wayland_user wtype a
  as_wayland_user wtype -k Escape
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
  local status=0
  if kill -0 "$program" 2>/dev/null; then
    # The program itself (under runuser, when run as root), then runuser.
    kill "$(pgrep -P "$program" || echo "$program")" "$program" 2>/dev/null || true
    wait "$program" || true
    echo "kept running (a key lost)"
    return
  fi
  wait "$program" || status=$?
  if [ "$status" -gt 128 ]; then echo "crashed"; else echo "ended"; fi
}

count() {
  local name=$1 crashed=0 lost=0 result
  for _ in $(seq "$runs"); do
    result=$(one_run)
    case "$result" in
      crashed) crashed=$((crashed + 1)) ;;
      kept*) lost=$((lost + 1)) ;;
    esac
  done
  echo "| $name | $runs | $crashed | $lost |"
}

echo "| keys | fresh runs | crashed | Esc lost |"
echo "|---|---|---|---|"
count "wtype a, then wtype -k Escape"
