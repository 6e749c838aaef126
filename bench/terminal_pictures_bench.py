#!/usr/bin/env python3
"""What each way of drawing in the terminal costs: bytes a second and the
program's CPU time a second, on a 200x60 pseudo-terminal of 10x20-pixel
cells (2000x1200 pixels, so pictures at scale 2), for braille cells, block
cells, sixel and kitty pictures.

    bench/terminal_pictures_bench.py [BUILD_DIR] [SECONDS]

Two runs a way: paced at 30 frames a second (one frame's change a
picture; the CPU figure is then the display's cost) and unpaced (the frame
loop spins, so CPU is a whole core, and every picture carries many frames'
change: the most bytes). The display redraws at most 30 times a second
either way. Fails when a picture way passes 2 MB/s.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

ROWS, COLS, CELL_W, CELL_H = 60, 200, 10, 20
LIMIT = 2_000_000


def run(program, mode, paced, seconds):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ,
                struct.pack("HHHH", ROWS, COLS, COLS * CELL_W, ROWS * CELL_H))
    args = [program, "--display", "terminal", "--terminal-mode", mode, "--seed", "1"]
    if paced:
        args += ["--fps", "30"]
    env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": os.environ.get("PATH", "")}
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.execve(program, args, env)
    os.close(slave)
    total = 0
    start = time.monotonic()
    counting_from = start + 1.0  # past the start and the first full picture
    counted = 0
    while time.monotonic() < counting_from + seconds:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                got = len(os.read(master, 1 << 20))
            except OSError:
                break
            total += got
            if time.monotonic() >= counting_from:
                counted += got
    os.kill(pid, signal.SIGINT)
    while True:
        ready, _, _ = select.select([master], [], [], 0.2)
        if not ready:
            break
        try:
            if not os.read(master, 1 << 20):
                break
        except OSError:
            break
    _, _, usage = os.wait4(pid, 0)
    os.close(master)
    elapsed = time.monotonic() - start
    cpu = (usage.ru_utime + usage.ru_stime) / elapsed
    return counted / seconds, cpu


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    program = os.path.realpath(os.path.join(build, "particles"))
    print(f"{COLS}x{ROWS} cells of {CELL_W}x{CELL_H} pixels, {seconds:g} s a run, seed 1")
    print(f"{'way':8} {'paced 30/s: B/s':>16} {'CPU s/s':>8} {'unpaced: B/s':>14}")
    failed = False
    for mode in ("braille", "blocks", "sixel", "kitty"):
        paced_bytes, paced_cpu = run(program, mode, True, seconds)
        unpaced_bytes, _ = run(program, mode, False, seconds)
        print(f"{mode:8} {paced_bytes:16,.0f} {paced_cpu:8.3f} {unpaced_bytes:14,.0f}")
        if mode in ("sixel", "kitty") and max(paced_bytes, unpaced_bytes) > LIMIT:
            print(f"FAIL: {mode} passes {LIMIT:,} bytes a second")
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
