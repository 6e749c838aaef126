#!/usr/bin/env bash
# The terminal display's cost, measured: the same seeded run unpaced
# headless and in a 200x60 pseudo-terminal (script(1) holds the terminal
# and logs what was written and when), best of a few runs each.
#
#   bench/terminal_bench.sh [BUILD_DIR] [FRAMES] [RUNS]
#
# Prints both frame rates (the program's own "FPS: " figure and one from
# the wall-clock time) and the bytes written per redraw: a redraw is a
# burst of output, the bursts being 1/30 s apart. The cells are asked for
# by name: in auto the program first asks the terminal what it shows, and
# this one never answers (150 ms at start, not the cost measured here).
# Fails when the terminal run is under 90% of the headless rate or a
# redraw exceeds 64 KiB.
set -euo pipefail

build=${1:-build}
frames=${2:-200000}
runs=${3:-3}
program=$(realpath "$build/particles")
seed=1
rows=60
cols=200
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }

# Runs one command, printing "FPS-figure seconds".
timed() {
  local start end fps
  start=$(now)
  "$@" >"$work/out" </dev/null
  end=$(now)
  fps=$(tr -d '\r' <"$work/out" | grep -ao 'FPS: [0-9]*' | tail -1 | cut -d' ' -f2)
  echo "${fps:-0} $(echo "$end - $start" | bc -l)"
}

headless() {
  "$program" --display headless --seed "$seed" --frames "$frames"
}

terminal() {
  TERM=xterm-256color LANG=C.UTF-8 script --quiet --return \
    --log-out "$work/typescript" --log-timing "$work/timing" \
    --command "stty rows $rows cols $cols; exec '$program' --display terminal --terminal-mode braille --seed $seed --frames $frames"
  cat "$work/typescript"
}

best() {  # "fps seconds" lines: the line with the fewest seconds
  sort -k2 -g | head -1
}

bursts() {  # the timing log, "delay bytes" per chunk: bytes per burst
  awk '{ if ($1 > 0.005 && sum > 0) { print sum; sum = 0 } sum += $2 } END { if (sum > 0) print sum }' \
    "$work/timing"
}

h_lines=""
t_lines=""
max_burst=0
for ((i = 0; i < runs; ++i)); do
  h_lines+="$(timed headless)"$'\n'
  t_lines+="$(timed terminal)"$'\n'
  run_max=$(bursts | sort -g | tail -1)
  ((run_max > max_burst)) && max_burst=$run_max
  redraws=$(bursts | wc -l)
done
read -r h_fps h_sec <<<"$(printf '%s' "$h_lines" | best)"
read -r t_fps t_sec <<<"$(printf '%s' "$t_lines" | best)"

ratio=$(echo "$h_sec / $t_sec" | bc -l)
figure_ratio=$(echo "$t_fps / $h_fps" | bc -l)
printf 'frames %d, seed %d, terminal %dx%d, best of %d runs\n' "$frames" "$seed" "$cols" "$rows" "$runs"
printf 'headless: FPS %s, %.2f s\n' "$h_fps" "$h_sec"
printf 'terminal: FPS %s, %.2f s\n' "$t_fps" "$t_sec"
printf 'terminal/headless: %.3f by wall clock, %.3f by the FPS figures\n' "$ratio" "$figure_ratio"
printf 'redraws in the last run: %d; largest redraw: %d bytes (limit 65536)\n' "$redraws" "$max_burst"

status=0
if (($(echo "$ratio < 0.9" | bc -l))); then
  echo "FAIL: the terminal run is under 90% of the headless rate"
  status=1
fi
if ((max_burst > 65536)); then
  echo "FAIL: a redraw wrote more than 64 KiB"
  status=1
fi
exit $status
