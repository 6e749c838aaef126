"""The Windows build under Wine: the shared prefix and X server, running
the two builds, and reading what they wrote (wine_test.py's cases)."""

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
        self.text_check = arguments.text_check and os.path.abspath(arguments.text_check)
        self.dialog_fit = arguments.dialog_fit and os.path.abspath(arguments.dialog_fit)
        self.window_host_check = (arguments.window_host_check and
                                  os.path.abspath(arguments.window_host_check))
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


def wait_for(condition, what, deadline=60.0):
    end = time.monotonic() + deadline
    while not condition():
        check(time.monotonic() < end, 'still not %s after %d s' % (what, deadline))
        time.sleep(0.2)
