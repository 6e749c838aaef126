#!/usr/bin/env python3
"""The Windows build under Wine, against the Linux build.

    wine_test.py --exe particles.exe --linux build/particles --prefix DIR
                 --work DIR CASE

CASE is one of: setup, cleanup (the Wine prefix shared by one test run),
text, tables, screens, recording, saved-run, output-files, names, messages,
console, window-host, installer, resources, dialog.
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
from wine_resources import case_resources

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
    # A name longer than the file system keeps is refused before the run,
    # as on Linux: no report, since no frame ran.
    long_name = 'a' * 300 + '.png'
    result = context.windows(['--display', 'headless', '--frames', '3', '--dump', long_name], folder)
    expect_status(result, STATUS_OUTPUT_FAILED, 'a 300-character name')
    check(b'FPS' not in result.stdout and ('cannot write ' + long_name).encode() in result.stderr,
          'a 300-character name: %r, %r' % (result.stdout, result.stderr[:80]))
    check(leftovers(folder) == [] and os.listdir(folder) == [], 'files left: %s' % os.listdir(folder))
    result = context.windows(['--frames', 'many'], folder)
    expect_status(result, STATUS_BAD_ARGUMENTS, 'bad option')
    for device in ['NUL', '.']:
        result = context.windows(['--display', 'headless', '--replay', device], folder)
        expect_status(result, STATUS_BAD_ARGUMENTS, '--replay ' + device)
        check(b'not a regular file, so not a saved run' in result.stderr,
              '--replay %s: %r' % (device, result.stderr))
    # The help lists what this build takes and answers, nothing of X's or
    # the terminal's.
    result = context.windows(['--help'], folder)
    expect_status(result, 0, '--help')
    linux_only = [word for word in (b'--terminal-mode', b'--renderer', b'--root', b'terminal', b'SIGINT',
                                    b'128+N', b'X window') if word in result.stdout]
    check(linux_only == [] and b'0xC000013A' in result.stdout and b'--window-id HWND' in result.stdout,
          '--help says %s: %r' % (linux_only, result.stdout))
    result = context.windows(['--version'], folder)
    expect_status(result, 0, '--version')
    check(result.stdout.split() == context.native(['--version']).stdout.split(),
          '--version says %r' % result.stdout)
    result = context.windows(['--display', 'headless', '--frames', '20'], folder)
    expect_status(result, 0, 'report')
    check(result.stdout.startswith(b'FPS: ') and result.stdout.endswith(b'\r\n'),
          'the report: %r' % result.stdout)
    print('messages name the files in UTF-8; a name too long refused before the run; a device or folder is no saved run; --help of this build; --version and the report as on Linux, CR LF')


def console_run(context, mode, arguments, folder, program=None):
    """The program on a console of its own (console_run.exe): its status and
    the console's lines."""
    result = context.wine([context.console_run, mode] + (program or [context.exe]) + arguments, folder)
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

    # A name with a lone surrogate, which the file system here refuses, is
    # refused before the run: no report, since no frame ran.
    status, lines = console_run(context, '--plain', ['--display', 'headless', '--frames', '3', '--dump',
                                                     'lone-\\uD800.png'], folder)
    check(status == STATUS_OUTPUT_FAILED and len(lines) == 1 and
          lines[0].startswith('particles: cannot write lone-\\xED\\xA0\\x80.png: '),
          'a name with a lone surrogate: status %d, the console shows %r' % (status, lines))
    print('a lone surrogate: %s' % lines[0])

    # Started as `start /wait` (or Explorer) starts a GUI program: no
    # handles, only the console of the program that started it.
    start = ['C:\\windows\\system32\\cmd.exe', '/c', 'start', '/wait',
             'Z:' + context.exe.replace('/', '\\')]
    for arguments, status, shown in [
            (['--display', 'headless', '--frames', '3', '--dump', 'started.png'], 0, 'FPS: 3'),
            (['--display', 'headless', '--frames', '1', '--dump', name], STATUS_OUTPUT_FAILED,
             'particles: cannot write ' + name + ': ')]:
        got, lines = console_run(context, '--plain', arguments, folder, start)
        check(got == status, 'start /wait %s: status %d' % (arguments, got))
        check(len(lines) == 1 and lines[0].startswith(shown), 'start /wait: the console shows %r' % lines)
    check(os.path.exists(os.path.join(folder, 'started.png')), 'start /wait wrote no picture')
    print('start /wait: the FPS: line and the message on the console it was started from')

    # With no console and no handles at all, nothing to write to: the run
    # ends with its own status all the same.
    for arguments, status in [(['--display', 'headless', '--frames', '3', '--dump', 'alone.png'], 0),
                              (['--frames', 'many'], STATUS_BAD_ARGUMENTS),
                              (['--display', 'headless', '--frames', '1', '--dump', name],
                               STATUS_OUTPUT_FAILED)]:
        got, lines = console_run(context, '--detached', arguments, folder)
        check(got == status, 'no console, no handles, %s: status %d, not %d' % (arguments, got, status))
    check(os.path.exists(os.path.join(folder, 'alone.png')), 'with no console the run wrote no picture')
    print('no console and no handles: statuses 0, 2 and 3 as the runs ended')


DESKTOP = 'HKCU\\Control Panel\\Desktop'


def case_dialog(context):
    """The settings dialog at 100, 150 and 200% (LogPixels, which Wine reads
    as Windows' scaling): every text fits its control, and the dialog grows
    with the scaling."""
    check(context.dialog_fit is not None, 'no dialog_fit given')
    widths = {}
    try:
        for dpi in (96, 144, 192):
            expect_status(context.wine(['reg', 'add', DESKTOP, '/v', 'LogPixels', '/t', 'REG_DWORD',
                                        '/d', str(dpi), '/f']), 0, 'LogPixels')
            result = context.wine([context.dialog_fit])
            lines = result.stdout.decode('utf-8', 'replace').replace('\r', '').strip().split('\n')
            check(result.returncode == 0, 'at %d dpi the dialog cuts its text:\n%s' % (dpi, '\n'.join(lines)))
            words = lines[0].split()
            check(words[:2] == ['dpi', str(dpi)], 'the dialog ran at %s, not %d dpi' % (lines[0], dpi))
            widths[dpi] = int(words[3])
            print('%d dpi: %s, %d controls, every text fits' % (dpi, ' '.join(words[2:]), len(lines) - 1))
    finally:
        context.wine(['reg', 'delete', DESKTOP, '/v', 'LogPixels', '/f'])
    for dpi in (144, 192):
        grown = widths[dpi] / widths[96]
        check(abs(grown - dpi / 96) < 0.25, 'at %d dpi the dialog is %.2f times as wide' % (dpi, grown))


def reg_value(context, key, name):
    """A registry value's data as `reg query` shows it (a number in hex),
    or None."""
    result = context.wine(['reg', 'query', key, '/v', name])
    for line in result.stdout.decode('utf-8', 'replace').splitlines():
        words = line.split(None, 2)
        if result.returncode == 0 and len(words) == 3 and words[0] == name:
            return words[2].strip()
    return None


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
    folder = os.path.join(drive, 'Program Files', 'Particles')
    program = os.path.join(folder, 'particles.exe')
    uninstaller = os.path.join(folder, 'uninstall.exe')
    screensaver = os.path.join(drive, 'windows', 'system32', 'particles.scr')
    menu = os.path.join(drive, 'ProgramData', 'Microsoft', 'Windows', 'Start Menu', 'Programs',
                        'Particles')
    key = 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Particles'
    installed = [program, uninstaller, os.path.join(folder, 'help.txt'),
                 os.path.join(menu, 'Particles.lnk'), os.path.join(menu, 'Particles help.lnk')]
    if context.screensaver:
        installed.append(screensaver)

    # The user's screensaver: ours is set back to none by the uninstaller,
    # another is left as it is.
    ours = 'C:\\windows\\system32\\particles.scr'
    for chosen, left in [(ours, None), ('C:\\windows\\system32\\other.scr', 'other.scr')]:
        expect_status(context.wine([context.installer, '/S']), 0, 'installer /S')
        wait_for(lambda: all(os.path.exists(path) for path in installed), 'installed')
        check(read_bytes(program) == read_bytes(context.exe), 'the installed particles.exe differs')
        if context.screensaver:
            check(read_bytes(screensaver) == read_bytes(context.screensaver), 'the installed .scr differs')
        check(reg_value(context, key, 'QuietUninstallString') is not None, 'no uninstall entry')
        check(reg_value(context, key, 'Publisher') == 'The particles developers',
              'the publisher: %r' % reg_value(context, key, 'Publisher'))
        size = int(reg_value(context, key, 'EstimatedSize'), 16)
        files = os.path.getsize(program) + os.path.getsize(uninstaller) + os.path.getsize(screensaver)
        check(files // 1024 - 8 <= size <= files // 1024 + 16, 'EstimatedSize %d KB for %d bytes' % (size, files))
        help_link = reg_value(context, key, 'HelpLink')
        check(help_link.lower() == 'c:\\program files\\particles\\help.txt', 'the help link %r' % help_link)
        help_text = read_bytes(os.path.join(folder, 'help.txt'))
        check(help_text.startswith(b'Usage: particles'), 'the help file holds %r' % help_text[:60])
        result = context.wine([program, '--display', 'headless', '--frames', '3'])
        expect_status(result, 0, 'the installed program')
        expect_status(context.wine(['reg', 'add', DESKTOP, '/v', 'SCRNSAVE.EXE', '/d', chosen, '/f']), 0,
                      'choosing the screensaver')
        # The uninstaller copies itself away and returns at once: its work
        # is awaited by what it removes.
        expect_status(context.wine([uninstaller, '/S']), 0, 'uninstaller /S')
        wait_for(lambda: not any(os.path.exists(path) for path in installed + [menu]), 'uninstalled')
        wait_for(lambda: not os.path.exists(folder), 'the folder removed')
        check(context.wine(['reg', 'query', key]).returncode != 0, 'the uninstall entry is still there')
        now = reg_value(context, DESKTOP, 'SCRNSAVE.EXE')
        check((now is None) if left is None else (now is not None and now.endswith(left)),
              'with %s chosen, the uninstaller left the screensaver as %r' % (chosen, now))
    context.wine(['reg', 'delete', DESKTOP, '/v', 'SCRNSAVE.EXE', '/f'])
    print('installed:', ', '.join(os.path.relpath(path, drive) for path in installed))
    print('the entry: publisher, size %d KB, help link %s' % (size, help_link))
    print('uninstalled: every file, the Start-menu folder, the folder and the entry are gone;'
          ' the screensaver chosen back to none where it was ours, kept where it was another')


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
    'resources': case_resources,
    'dialog': case_dialog,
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
    parser.add_argument('--dialog-fit')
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
