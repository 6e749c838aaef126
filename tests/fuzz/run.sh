#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each on its committed corpus. The
# compiler is FUZZ_CXX, else clang++, else the newest clang++-N installed
# (scripts/install-debian-packages.sh --fuzz installs clang).
#   tests/fuzz/run.sh [SECONDS_EACH] [BUILD_DIR]
set -euo pipefail
seconds=${1:-60}
build=${2:-build-fuzz}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
compiler=${FUZZ_CXX:-}
if [ -z "$compiler" ]; then
  if command -v clang++ >/dev/null; then
    compiler=clang++
  else
    compiler=$(compgen -c clang++- | grep -xE 'clang\+\+-[0-9]+' | sort -t- -k2,2n | tail -n 1 || true)
  fi
fi
if [ -z "$compiler" ]; then
  echo "no clang++ found: Debian package clang (scripts/install-debian-packages.sh --fuzz installs it)" >&2
  exit 1
fi
echo "fuzz targets built with $(command -v "$compiler")"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPARTICLES_SANITIZE=ON -DPARTICLES_FUZZ=ON -DPARTICLES_TESTS=OFF -DPARTICLES_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target command_line_fuzz key_list_fuzz
for target in command_line key_list; do
  work=$(mktemp -d)
  cp "$here/corpus/$target/"* "$work/"
  echo "fuzzing $target for ${seconds}s"
  "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work" 2>&1 | tail -n 12
  rm -rf "$work"
done
