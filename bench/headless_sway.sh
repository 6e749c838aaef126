# Sourced by the benchmarks that run the program on Wayland: a headless
# sway in FOLDER, no XWayland, run as an unprivileged user (sway refuses to
# run as root: nobody, when run as root), with a runtime folder of its own
# (mode 700), and the program copied where that user can run it.
#
#   start_sway FOLDER BINARY [CONFIG_LINE...]
# sets wayland_user, socket (WAYLAND_DISPLAY), ipc (SWAYSOCK), sway_pid
# (sway itself) and wayland_program (the copy); as_wayland_user CMD... runs
# a command in the session as its user.

as_wayland_user() {
  local run=() session=()
  [ "$(id -u)" -eq 0 ] && run=(runuser -u "$wayland_user" --)
  # Once sway is there (an empty SWAYSOCK would be sway's own to make).
  [ -n "${socket:-}" ] && session+=(WAYLAND_DISPLAY="$socket")
  [ -n "${ipc:-}" ] && session+=(SWAYSOCK="$ipc")
  "${run[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$sway_folder/runtime" HOME="$sway_folder" \
    "${session[@]}" "$@"
}

start_sway() {
  sway_folder=$1
  local binary=$2
  shift 2
  wayland_user=$(id -un)
  [ "$(id -u)" -eq 0 ] && wayland_user=nobody
  chmod 755 "$sway_folder"
  mkdir -m 700 "$sway_folder/runtime"
  chown "$wayland_user" "$sway_folder/runtime"
  wayland_program=$sway_folder/particles-wayland
  cp "$binary" "$wayland_program"
  chmod 755 "$wayland_program"
  printf '%s\n' 'xwayland disable' "$@" >"$sway_folder/sway.conf"
  chmod 644 "$sway_folder/sway.conf"
  socket=""
  ipc=""
  as_wayland_user env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 sway -c "$sway_folder/sway.conf" \
    >/dev/null 2>&1 &
  for _ in $(seq 200); do
    socket=$(find "$sway_folder/runtime" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -printf '%f\n' | head -1)
    ipc=$(find "$sway_folder/runtime" -maxdepth 1 -name 'sway-ipc.*' | head -1)
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    sleep 0.05
  done
  # The compositor itself, not runuser or the shell.
  sway_pid=$(pgrep -f -n "^sway -c $sway_folder/sway.conf" || true)
}
