#!/usr/bin/env bash
# Installs the Debian packages the program needs to build and run; with
# --package those that `cpack -G DEB` needs, with --tests also those its
# tests and the package's checks need, with --web those of the web page,
# with --fuzz the compiler of the fuzz targets (clang, with libFuzzer),
# with --windows the cross-compiler, zlib, NSIS, the icon maker and Wine of
# the Windows build, its installer and its tests (pefile reads the files'
# resources back).
#   scripts/install-debian-packages.sh [--package] [--tests] [--web] [--fuzz] [--windows]
set -euo pipefail

packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
  libwayland-dev libxkbcommon-dev libncurses-dev libgif-dev zlib1g-dev imagemagick)
package_tools=(dpkg-dev file)
for option in "$@"; do
  case "$option" in
    --package) packages+=("${package_tools[@]}") ;;
    --tests)
      packages+=(libgtest-dev libbenchmark-dev python3 xvfb xauth libxtst-dev libxfixes-dev tmux strace
        xterm xfonts-base kitty openbox xscreensaver xserver-xephyr x11-xserver-utils sway grim wtype swayidle)
      packages+=("${package_tools[@]}" lintian desktop-file-utils man-db mandoc groff-base bash-completion)
      ;;
    --web) packages+=(emscripten nodejs npm chromium) ;;
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    --windows)
      packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nsis icoutils wine wine64 python3
        python3-pefile xvfb xauth)
      ;;
    *) echo "usage: $0 [--package] [--tests] [--web] [--fuzz] [--windows]" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  # A Node.js from elsewhere (nodesource) brings its own npm, which
  # Debian's npm package would conflict with.
  if [ "$package" = npm ] && command -v npm >/dev/null; then
    continue
  fi
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
