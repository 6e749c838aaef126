#!/usr/bin/env python3
"""The Windows build under Wine, against the Linux build.

    wine_test.py --exe particles.exe --linux build/particles --prefix DIR
                 --work DIR CASE

CASE is one of: setup, cleanup (the Wine prefix shared by one test run),
tables, screens, recording, saved-run, output-files, names, messages,
console, installer.
Every case prints what it compares and exits 1 on the first difference.
The prefix is made once by `setup` (wineboot) and its server kept alive
between the cases, since starting Wine afresh takes seconds.
"""

import argparse
import decimal
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'model'))
from png_reader import read_indexed_png  # noqa: E402

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
RUN_TIMEOUT = 180  # seconds for one run of a program, Wine's start included
STATUS_OUTPUT_FAILED = 3
STATUS_BAD_ARGUMENTS = 2

# Seeds, frames and keys: every effect alone and together, toggled off and
# on, the whole seed range, a run ended by Esc, and a long run.
SCREEN_CASES = [
    (1, 1, None),
    (7, 300, '100:s,150:a'),
    (123456789, 900, '200:f,400:u,600:f'),
    (4294967295, 1500, '1:s,2:f,3:u,4:a,500:a,700:u'),
    (2026, 2000, '250:f,260:u,270:a,1200:s,1300:s'),
    (99, 1000, '640:Esc'),
    (31337, 6000, None),
]


class Failure(Exception):
    pass


class Context:
    def __init__(self, arguments):
        self.exe = os.path.abspath(arguments.exe)
        self.linux = os.path.abspath(arguments.linux)
        self.prefix = os.path.abspath(arguments.prefix)
        self.work = os.path.abspath(arguments.work)
        self.screensaver = arguments.screensaver and os.path.abspath(arguments.screensaver)
        self.installer = arguments.installer and os.path.abspath(arguments.installer)
        self.tables = arguments.tables and os.path.abspath(arguments.tables)
        self.console_run = arguments.console_run and os.path.abspath(arguments.console_run)
        self.environment = dict(os.environ)
        self.environment.update({
            'WINEPREFIX': self.prefix,
            'WINEDEBUG': '-all',
            # No Mono or Gecko: nothing here needs them, and Wine would
            # otherwise offer to download them.
            'WINEDLLOVERRIDES': 'mscoree,mshtml=',
            'WINEARCH': 'win64',
        })
        # The X server of this run (setup starts it): Wine's consoles need one.
        self.xvfb_file = os.path.join(self.work, 'xvfb.txt')
        if os.path.exists(self.xvfb_file):
            display, _ = read_bytes(self.xvfb_file).decode().split()
            self.environment['DISPLAY'] = ':' + display
        else:
            self.environment.pop('DISPLAY', None)

    def wine(self, arguments, cwd=None, timeout=RUN_TIMEOUT):
        # Into files, not pipes: a Wine server started by this call lives
        # on with the call's output open, and a pipe would never end.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run(['wine'] + arguments, cwd=cwd or self.work, env=self.environment,
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=timeout)
            out.seek(0)
            err.seek(0)
            result.stdout = out.read()
            result.stderr = err.read()
        return result

    def server(self, option):
        subprocess.run(['wineserver', option], env=self.environment, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT)

    def windows(self, arguments, cwd=None):
        return self.wine([self.exe] + arguments, cwd)

    def native(self, arguments, cwd=None):
        return subprocess.run([self.linux] + arguments, cwd=cwd or self.work, capture_output=True,
                              timeout=RUN_TIMEOUT)

    def fresh_folder(self, name):
        folder = os.path.join(self.work, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        return folder


def check(condition, message):
    if not condition:
        raise Failure(message)


def expect_status(result, status, what):
    check(result.returncode == status,
          '%s: exit status %d, expected %d; stderr: %s'
          % (what, result.returncode, status, result.stderr.decode('utf-8', 'replace')))


def read_bytes(path):
    with open(path, 'rb') as stream:
        return stream.read()


def screen_of(path):
    width, height, pixels = read_indexed_png(path, PALETTE)
    check((width, height) == (640, 480), '%s: %dx%d' % (path, width, height))
    return pixels


def first_difference(first, second):
    for i, (a, b) in enumerate(zip(first, second)):
        if a != b:
            return 'pixel (%d, %d): %d against %d' % (i % 640, i // 640, a, b)
    return 'none'


def run_options(seed, frames, keys):
    options = ['--display', 'headless', '--seed', str(seed), '--frames', str(frames)]
    return options + (['--keys', keys] if keys else [])


# The cases ------------------------------------------------------------------

def start_xvfb(context):
    """An X server on a free display, for the whole run; its display and
    process number go to xvfb.txt."""
    reading, writing = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(writing), '-nolisten', 'tcp', '-screen', '0',
                               '1024x768x24'], pass_fds=(writing,), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    os.close(writing)
    with os.fdopen(reading) as answer:
        display = answer.readline().strip()
    check(display.isdigit(), 'Xvfb did not start')
    with open(context.xvfb_file, 'w') as stream:
        stream.write('%s %d\n' % (display, server.pid))
    context.environment['DISPLAY'] = ':' + display


def case_setup(context):
    """A fresh prefix and an X server; they stay for the cases that follow."""
    context.server('-k')
    shutil.rmtree(context.prefix, ignore_errors=True)
    os.makedirs(context.prefix)
    os.makedirs(context.work, exist_ok=True)
    start_xvfb(context)
    # The server first, kept a minute past its last program so that each
    # case finds it running; `cleanup` ends it at once.
    context.server('-p60')
    result = context.wine(['wineboot', '--init'], timeout=300)
    expect_status(result, 0, 'wineboot')
    # Kept a minute past its last program, so that each case finds it
    # running; `cleanup` ends it at once.
    subprocess.run(['wineserver', '-p60'], env=context.environment, capture_output=True)
    check(os.path.isdir(os.path.join(context.prefix, 'drive_c', 'windows', 'system32')),
          'wineboot made no system folder')
    print('prefix ready:', context.prefix)


def case_cleanup(context):
    context.server('-k')
    if os.path.exists(context.xvfb_file):
        _, pid = read_bytes(context.xvfb_file).decode().split()
        os.remove(context.xvfb_file)
        try:
            os.kill(int(pid), 15)
        except ProcessLookupError:
            pass
    print('wineserver and Xvfb ended')


# The highest table index an effect reads: the swirl's launch angles reach
# 720 - 120.
HIGHEST_INDEX_READ = 600


def true_sine_cosine(x):
    """sin(x) and cos(x) of a double, rounded once to the nearest double:
    the Taylor series in 80-digit decimal arithmetic from the exact value
    of x, whose rounding to a double Python's float() does correctly."""
    decimal.getcontext().prec = 80
    x = decimal.Decimal(x)
    sums = []
    for first in (x, decimal.Decimal(1)):
        term, total, n = first, first, 1 if first is x else 0
        while abs(term) > decimal.Decimal('1e-75'):
            term = -term * x * x / ((n + 1) * (n + 2))
            total += term
            n += 2
        sums.append(float(total))
    return sums


def case_tables(context):
    """Every bit of the Windows build's tables is the correctly rounded
    value; the C library's (Python's math: glibc) differs only where no
    effect reads."""
    check(context.tables is not None, 'no table printer given')
    result = context.wine([context.tables])
    expect_status(result, 0, 'the table printer')
    lines = result.stdout.decode().split()
    check(len(lines) == 3 * 720, 'the printer wrote %d words' % len(lines))
    unlike_glibc = []
    for k in range(1, 721):
        index, sine, cosine = lines[3 * k - 3:3 * k]
        check(int(index) == k, 'line %d is for %s' % (k, index))
        x = k / 57.2957795131  # DegToRad
        ours = (float.fromhex(sine), float.fromhex(cosine))
        check(ours == tuple(true_sine_cosine(x)),
              '%d degrees: %s, %s is not %s' % (k, sine, cosine, [v.hex() for v in true_sine_cosine(x)]))
        if ours != (math.sin(x), math.cos(x)):
            unlike_glibc.append(k)
    check(all(k > HIGHEST_INDEX_READ for k in unlike_glibc),
          'entries that differ from the C library and are read: %s' % unlike_glibc)
    print('all 1440 entries correctly rounded; unlike the C library at the unread degrees %s'
          % unlike_glibc)


def case_screens(context):
    folder = context.fresh_folder('screens')
    for seed, frames, keys in SCREEN_CASES:
        options = run_options(seed, frames, keys)
        expect_status(context.windows(options + ['--dump', 'windows.png'], folder), 0, 'windows run')
        expect_status(context.native(options + ['--dump', 'linux.png'], folder), 0, 'linux run')
        ours = screen_of(os.path.join(folder, 'windows.png'))
        theirs = screen_of(os.path.join(folder, 'linux.png'))
        check(ours == theirs, 'seed %d, %d frames, keys %s: the screens differ at %s'
              % (seed, frames, keys, first_difference(ours, theirs)))
        lit = sum(1 for pixel in ours if pixel != 0)
        print('seed %d, %d frames, keys %s: the same screen, %d pixels lit' % (seed, frames, keys, lit))


def case_recording(context):
    folder = context.fresh_folder('recording')
    for seed, frames, keys, every in [(5, 400, '120:u,300:s', None), (77, 900, '450:a', '3')]:
        options = run_options(seed, frames, keys) + (['--record-every', every] if every else [])
        expect_status(context.windows(options + ['--record', 'windows.gif'], folder), 0, 'windows run')
        expect_status(context.native(options + ['--record', 'linux.gif'], folder), 0, 'linux run')
        ours = read_bytes(os.path.join(folder, 'windows.gif'))
        theirs = read_bytes(os.path.join(folder, 'linux.gif'))
        check(ours == theirs, 'seed %d: the recordings differ (%d and %d bytes)'
              % (seed, len(ours), len(theirs)))
        print('seed %d, %d frames: the same %d bytes of GIF' % (seed, frames, len(ours)))


def case_saved_run(context):
    """Saved on Windows, the same file as Linux saves; replayed on Windows,
    the same screen as Linux's replay."""
    folder = context.fresh_folder('saved-run')
    options = run_options(424242, 700, '50:f,51:u,300:a,600:f')
    expect_status(context.windows(options + ['--save-run', 'windows.run'], folder), 0, 'windows run')
    expect_status(context.native(options + ['--save-run', 'linux.run'], folder), 0, 'linux run')
    ours = read_bytes(os.path.join(folder, 'windows.run'))
    check(ours == read_bytes(os.path.join(folder, 'linux.run')), 'the saved runs differ: %r' % ours)
    replay = ['--display', 'headless', '--replay', 'windows.run']
    expect_status(context.windows(replay + ['--dump', 'windows.png'], folder), 0, 'windows replay')
    expect_status(context.native(replay + ['--dump', 'linux.png'], folder), 0, 'linux replay')
    check(screen_of(os.path.join(folder, 'windows.png')) == screen_of(os.path.join(folder, 'linux.png')),
          'the replays end on different screens')
    print('saved run %r: the same file, the same replay' % ours.decode().strip())


def leftovers(folder):
    return [name for name in os.listdir(folder) if name.startswith('.particles-')]


def case_output_files(context):
    folder = context.fresh_folder('output-files')
    options = run_options(8, 60, None)
    expect_status(context.native(options + ['--dump', 'linux.png'], folder), 0, 'linux run')
    expected = screen_of(os.path.join(folder, 'linux.png'))

    # An old file is replaced whole.
    target = os.path.join(folder, 'old.png')
    with open(target, 'wb') as stream:
        stream.write(b'an old file, longer than nothing' * 1000)
    expect_status(context.windows(options + ['--dump', 'old.png'], folder), 0, 'replacing run')
    check(screen_of(target) == expected, 'the replaced file is not the screen')

    # A read-only file stays as it is: the run refuses before any work.
    # (Wine lets root write any file, as Linux does.)
    if os.geteuid() != 0:
        locked = os.path.join(folder, 'locked.png')
        with open(locked, 'wb') as stream:
            stream.write(b'keep me')
        os.chmod(locked, 0o444)
        result = context.windows(options + ['--dump', 'locked.png'], folder)
        expect_status(result, STATUS_OUTPUT_FAILED, 'read-only target')
        check(read_bytes(locked) == b'keep me', 'the read-only file was changed')

    # A device, a folder as the target, and a folder that is not there.
    result = context.windows(options + ['--save-run', 'NUL'], folder)
    expect_status(result, STATUS_OUTPUT_FAILED, 'device as target')
    check(b'NUL: not a regular file' in result.stderr, 'device as target: %r' % result.stderr)
    os.makedirs(os.path.join(folder, 'a-folder.png'))
    result = context.windows(options + ['--dump', 'a-folder.png'], folder)
    expect_status(result, STATUS_OUTPUT_FAILED, 'folder as target')
    check(b'not a regular file' in result.stderr, 'folder as target: %r' % result.stderr)
    result = context.windows(options + ['--record', 'missing\\r.gif'], folder)
    expect_status(result, STATUS_OUTPUT_FAILED, 'missing folder')
    check(b'missing\\r.gif: ' in result.stderr, 'missing folder: %r' % result.stderr)

    # Two names of one file, differing in case only, are one target.
    result = context.windows(options + ['--dump', 'same.png', '--save-run', 'SAME.PNG'], folder)
    expect_status(result, STATUS_BAD_ARGUMENTS, 'one file named twice')
    check(b'name the same file' in result.stderr, 'one file named twice: %r' % result.stderr)

    check(leftovers(folder) == [], 'files left behind: %s' % leftovers(folder))
    print('replaced whole; device, folder, missing folder and doubled targets refused%s; nothing left'
          % ('' if os.geteuid() == 0 else ', and a read-only file'))


# Names from several scripts, one beyond the 16-bit range (a surrogate pair
# in UTF-16).
UNUSUAL_NAMES = ['snø-雪-фейерверк-🎆.png', 'ränn ✓ 噴水.run']


def case_names(context):
    folder = context.fresh_folder('names')
    picture, saved = UNUSUAL_NAMES
    options = run_options(606, 500, '100:f')
    expect_status(context.windows(options + ['--dump', picture, '--save-run', saved], folder), 0,
                  'run with unusual names')
    check(sorted(os.listdir(folder)) == sorted(UNUSUAL_NAMES),
          'the files made are %s' % sorted(os.listdir(folder)))
    expect_status(context.native(options + ['--dump', 'linux.png'], folder), 0, 'linux run')
    check(screen_of(os.path.join(folder, picture)) == screen_of(os.path.join(folder, 'linux.png')),
          'the screen under an unusual name differs')
    expect_status(context.windows(['--display', 'headless', '--replay', saved, '--dump', 'replayed.png'],
                                  folder), 0, 'replay of an unusual name')
    check(screen_of(os.path.join(folder, 'replayed.png')) == screen_of(os.path.join(folder, picture)),
          'the replay of an unusual name differs')
    print('written and replayed under', UNUSUAL_NAMES)


def case_messages(context):
    """Messages name the file as given, in UTF-8 where they go to a pipe."""
    folder = context.fresh_folder('messages')
    name = 'нет-папки\\снег.png'
    result = context.windows(['--display', 'headless', '--frames', '1', '--dump', name], folder)
    expect_status(result, STATUS_OUTPUT_FAILED, 'missing folder')
    check(('particles: cannot write ' + name + ': ').encode() in result.stderr,
          'the message: %r' % result.stderr)
    result = context.windows(['--frames', 'many'], folder)
    expect_status(result, STATUS_BAD_ARGUMENTS, 'bad option')
    result = context.windows(['--version'], folder)
    expect_status(result, 0, '--version')
    check(result.stdout.split() == context.native(['--version']).stdout.split(),
          '--version says %r' % result.stdout)
    result = context.windows(['--display', 'headless', '--frames', '20'], folder)
    expect_status(result, 0, 'report')
    check(result.stdout.startswith(b'FPS: ') and result.stdout.endswith(b'\r\n'),
          'the report: %r' % result.stdout)
    print('messages name the files in UTF-8; --version and the report as on Linux, CR LF')


def console_run(context, mode, arguments, folder):
    """The program on a console of its own (console_run.exe): its status and
    the console's lines."""
    result = context.wine([context.console_run, mode, context.exe] + arguments, folder)
    expect_status(result, 0, 'console_run ' + mode)
    lines = result.stdout.decode('utf-8').replace('\r', '').split('\n')
    check(lines[0].startswith('status 0x'), 'console_run says %r' % lines[0])
    return int(lines[0][len('status '):], 16), [line for line in lines[1:] if line]


STATUS_CONTROL_C_EXIT = 0xC000013A


def case_console(context):
    """Ctrl+C at a console ends the run cleanly; a Ctrl+C the program was
    started to ignore is ignored; messages show on the console as they are."""
    check(context.console_run is not None, 'no console_run given')
    folder = context.fresh_folder('console')
    recording = ['--display', 'headless', '--fps', '60', '--record', 'windows.gif',
                 '--save-run', 'windows.run']

    status, lines = console_run(context, '--ctrl-c', recording + ['--frames', '100000'], folder)
    check(status == STATUS_CONTROL_C_EXIT, 'after Ctrl+C: status 0x%08X' % status)
    check(len(lines) == 1 and lines[0].startswith('FPS: '), 'after Ctrl+C the console shows %r' % lines)
    saved = read_bytes(os.path.join(folder, 'windows.run')).decode()
    # The files are whole: the saved run replays, on Linux, into the same
    # recording.
    expect_status(context.native(['--display', 'headless', '--fps', '60', '--replay', 'windows.run',
                                  '--record', 'linux.gif'], folder), 0, 'linux replay')
    check(read_bytes(os.path.join(folder, 'windows.gif')) == read_bytes(os.path.join(folder, 'linux.gif')),
          'the recording of the interrupted run is not its replay\'s')
    print('Ctrl+C: status 0x%08X, %r, whole files (%s)' % (status, lines[0], saved.strip()))

    status, lines = console_run(context, '--ctrl-c-ignored', recording + ['--frames', '180'], folder)
    check(status == 0, 'with Ctrl+C ignored: status 0x%08X' % status)
    check(read_bytes(os.path.join(folder, 'windows.run')).decode().split()[3] == '180',
          'with Ctrl+C ignored the run did not go to its end')
    check(len(lines) == 1 and lines[0].startswith('FPS: '), 'with Ctrl+C ignored: %r' % lines)
    print('Ctrl+C ignored: the run went on to its end, status 0')

    name = 'нет-папки\\снег-🎆.png'
    status, lines = console_run(context, '--plain', ['--display', 'headless', '--frames', '1', '--dump',
                                                     name], folder)
    check(status == STATUS_OUTPUT_FAILED, 'unwritable name: status %d' % status)
    check(len(lines) == 1 and lines[0].startswith('particles: cannot write ' + name + ': '),
          'the console shows %r' % lines)
    check(leftovers(folder) == [], 'files left behind: %s' % leftovers(folder))
    print('the console shows: %s' % lines[0])


def wait_for(condition, what, deadline=60.0):
    end = time.monotonic() + deadline
    while not condition():
        check(time.monotonic() < end, 'still not %s after %d s' % (what, deadline))
        time.sleep(0.2)


def case_installer(context):
    check(context.installer is not None, 'no installer given')
    drive = os.path.join(context.prefix, 'drive_c')
    program = os.path.join(drive, 'Program Files', 'Particles', 'particles.exe')
    uninstaller = os.path.join(drive, 'Program Files', 'Particles', 'uninstall.exe')
    screensaver = os.path.join(drive, 'windows', 'system32', 'particles.scr')
    menu = os.path.join(drive, 'ProgramData', 'Microsoft', 'Windows', 'Start Menu', 'Programs',
                        'Particles')
    key = 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Particles'
    installed = [program, uninstaller, os.path.join(menu, 'Particles.lnk')]
    if context.screensaver:
        installed.append(screensaver)

    expect_status(context.wine([context.installer, '/S']), 0, 'installer /S')
    wait_for(lambda: all(os.path.exists(path) for path in installed), 'installed')
    check(read_bytes(program) == read_bytes(context.exe), 'the installed particles.exe differs')
    if context.screensaver:
        check(read_bytes(screensaver) == read_bytes(context.screensaver), 'the installed .scr differs')
    expect_status(context.wine(['reg', 'query', key, '/v', 'QuietUninstallString']), 0,
                  'the uninstall entry')
    result = context.wine([program, '--display', 'headless', '--frames', '3'])
    expect_status(result, 0, 'the installed program')
    print('installed:', ', '.join(os.path.relpath(path, drive) for path in installed))

    # The uninstaller copies itself away and returns at once: its work is
    # awaited by what it removes.
    expect_status(context.wine([uninstaller, '/S']), 0, 'uninstaller /S')
    wait_for(lambda: not any(os.path.exists(path) for path in installed + [menu]), 'uninstalled')
    wait_for(lambda: not os.path.exists(os.path.dirname(program)), 'the folder removed')
    check(context.wine(['reg', 'query', key]).returncode != 0, 'the uninstall entry is still there')
    print('uninstalled: every file, the Start-menu folder, the folder and the entry are gone')


CASES = {
    'setup': case_setup,
    'cleanup': case_cleanup,
    'tables': case_tables,
    'screens': case_screens,
    'recording': case_recording,
    'saved-run': case_saved_run,
    'output-files': case_output_files,
    'names': case_names,
    'messages': case_messages,
    'console': case_console,
    'installer': case_installer,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--exe', required=True)
    parser.add_argument('--linux', required=True)
    parser.add_argument('--prefix', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--screensaver')
    parser.add_argument('--installer')
    parser.add_argument('--tables')
    parser.add_argument('--console-run')
    parser.add_argument('case', choices=sorted(CASES))
    arguments = parser.parse_args()
    if arguments.case not in ('setup', 'cleanup') and not os.access(arguments.linux, os.X_OK):
        print('the Linux build is needed to compare with: %s (cmake -B build && cmake --build build,'
              ' or configure with -DPARTICLES_LINUX_BINARY=...)' % arguments.linux, file=sys.stderr)
        return 1
    context = Context(arguments)
    os.makedirs(context.work, exist_ok=True)
    try:
        CASES[arguments.case](context)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print('FAILED:', failure, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
