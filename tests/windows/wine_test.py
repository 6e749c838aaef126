#!/usr/bin/env python3
"""The Windows build under Wine, against the Linux build.

    wine_test.py --exe particles.exe --linux build/particles --prefix DIR
                 --work DIR CASE

CASE is one of: setup, cleanup (the Wine prefix shared by one test run),
text, tables, screens, recording, saved-run, output-files, names, messages,
console, window-host, installer.
Every case prints what it compares and exits 1 on the first difference.
The prefix is made once by `setup` (wineboot) and its server kept alive
between the cases, since starting Wine afresh takes seconds.
"""

import argparse
import decimal
import math
import os
import subprocess
import sys

from wine_context import (STATUS_BAD_ARGUMENTS, STATUS_OUTPUT_FAILED, Context, Failure,
                          case_cleanup, case_setup, check, expect_status, first_difference,
                          read_bytes, run_options, screen_of, wait_for)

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


def case_text(context):
    """The UTF-8 <-> UTF-16 conversions (text_check.exe)."""
    result = context.wine([context.text_check])
    output = result.stdout.decode('utf-8', 'replace').strip()
    expect_status(result, 0, 'text_check: ' + output)
    print('UTF-8 <-> UTF-16:', output)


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

    # A beside file that a killed run left goes with the next run into the
    # folder.
    left = os.path.join(folder, '.particles-999999-0.tmp')
    with open(left, 'wb') as stream:
        stream.write(b'half a file')
    # Names that only look like one are a user's own files, and stay.
    lookalikes = ['.particles-9999-my-notes.tmp', '.particles-999999-007.tmp', '.particles-0999999-0.tmp',
                  '.particles-999999-100.tmp']
    for name in lookalikes:
        with open(os.path.join(folder, name), 'wb') as stream:
            stream.write(b'keep me')

    # An old file is replaced whole.
    target = os.path.join(folder, 'old.png')
    with open(target, 'wb') as stream:
        stream.write(b'an old file, longer than nothing' * 1000)
    expect_status(context.windows(options + ['--dump', 'old.png'], folder), 0, 'replacing run')
    check(screen_of(target) == expected, 'the replaced file is not the screen')
    check(not os.path.exists(left), 'the beside file of a killed run is still there')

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

    check(sorted(leftovers(folder)) == sorted(lookalikes), 'files left behind or removed: %s' % leftovers(folder))
    print('replaced whole, a killed run\'s beside file removed and look-alikes kept; device, folder, missing folder and doubled targets refused%s; nothing left'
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
    for device in ['NUL', '.']:
        result = context.windows(['--display', 'headless', '--replay', device], folder)
        expect_status(result, STATUS_BAD_ARGUMENTS, '--replay ' + device)
        check(b'not a regular file, so not a saved run' in result.stderr,
              '--replay %s: %r' % (device, result.stderr))
    result = context.windows(['--version'], folder)
    expect_status(result, 0, '--version')
    check(result.stdout.split() == context.native(['--version']).stdout.split(),
          '--version says %r' % result.stdout)
    result = context.windows(['--display', 'headless', '--frames', '20'], folder)
    expect_status(result, 0, 'report')
    check(result.stdout.startswith(b'FPS: ') and result.stdout.endswith(b'\r\n'),
          'the report: %r' % result.stdout)
    print('messages name the files in UTF-8; a device or folder is no saved run; --version and the report as on Linux, CR LF')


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


def case_window_host(context):
    """The window's opening ends at a stop signal, by that signal, or at the
    opening limit; its closing waits for a window that closes, and not for
    one that hangs (window_host_check.exe's backends)."""
    check(context.window_host_check is not None, 'no window_host_check given')
    folder = context.fresh_folder('window-host')
    result = context.wine([context.console_run, '--ctrl-c', context.window_host_check, 'opening'], folder)
    lines = [line for line in result.stdout.decode('utf-8').replace('\r', '').split('\n') if line]
    check(lines == ['status 0x%08X' % STATUS_CONTROL_C_EXIT, 'stopped while the window opened'],
          'Ctrl+C while the window opens: %r' % lines)
    print('Ctrl+C while the window opens: %s' % lines[1])
    result = context.wine([context.window_host_check, 'opening'], folder)
    expect_status(result, 1, 'an opening that never ends')
    said = result.stdout.decode().strip()
    check(said == 'cannot open the window: Windows did not answer within 10 s', 'it says %r' % said)
    print('an opening that never ends: %s' % said)
    for mode, expected in (('closing', "the window's thread left to its hang"),
                           ('closing-woken', 'the window closed')):
        result = context.wine([context.window_host_check, mode], folder)
        expect_status(result, 0, mode)
        said = result.stdout.decode().strip()
        check(said == 'closed: ' + expected, '%s: %r' % (mode, said))
        print('%s: %s' % (mode, said))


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
    'text': case_text,
    'tables': case_tables,
    'screens': case_screens,
    'recording': case_recording,
    'saved-run': case_saved_run,
    'output-files': case_output_files,
    'names': case_names,
    'messages': case_messages,
    'console': case_console,
    'window-host': case_window_host,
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
    parser.add_argument('--text-check')
    parser.add_argument('--window-host-check')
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
