#!/usr/bin/env python3
"""Cross-check the native program against the Python reference model.

For every run in RUNS the native program is started headless with the run's
seed, frame count, key script and effects that start on and dumps its final screen as a PNG; the
reference model (reference_model.py) replays the same run.  The two screens
must agree pixel for pixel, at the end of the run and at checkpoints along
it (the native program is run again with fewer frames for each).  On a
difference the script prints the first differing pixels, finds the first
frame after which the screens part, and exits with status 1.

Usage: cross_check.py PATH/TO/particles [--jobs N] [--only NAME]...
"""

import argparse
import concurrent.futures
import os
import random
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import model_checks  # noqa: E402
import png_reader  # noqa: E402
import reference_model  # noqa: E402

WIDTH = reference_model.WIDTH
HEIGHT = reference_model.HEIGHT
PALETTE = list(reference_model.PALETTE)


def every(start, stop, step, key):
    """Key items `key` at frames start, start + step, ... below stop."""
    return ','.join('%d:%s' % (frame, key) for frame in range(start, stop, step))


# (name, seed, frames, key list in the native program's --keys format[,
# --effects letters: the effects on from the first frame, all when left out])
RUNS = [
    # Start-up and the first frames: the zero rockets, launches, the
    # all-zero swirl drops expiring in frame 1 and launching in frame 2.
    ('one-frame', 0, 1, ''),
    ('two-frames', 1, 2, ''),
    ('three-frames', 4294967295, 3, ''),
    ('early', 12345, 40, ''),
    # Keys in the first frames: erase passes over fresh launches, over the
    # expired all-zero swirl drops and over drops not yet drawn.
    ('first-frame-keys', 3, 30, '1:a,2:s,3:u,4:f,5:a,6:u'),
    # The first bursts (around frame 78 and later) and relaunches.
    ('first-bursts', 7, 140, ''),
    # A long run: settled snow, many rocket cycles, a full orbit of the
    # emitter (899 frames) and swirlAngle passing 720 many times.
    ('long', 2024, 2000, ''),
    # Every effect switched off and on again, at different frames.
    ('toggle-each', 99, 600,
     '10:s,45:s,60:f,131:f,200:u,263:u,300:a,341:a'),
    # Every toggle key twice in a row.
    ('toggle-twice', 5, 320,
     '100:s,101:s,150:f,151:f,200:u,201:u,250:a,251:a'),
    # Several keys typed in one frame wait in the buffer: one read a frame.
    ('same-frame', 6, 220,
     '50:s,50:f,50:u,50:a,120:a,120:u,120:f,120:s,121:s'),
    # Extended keys (0, then a second code), upper case and other keys.
    ('extended-and-upper', 8, 260,
     '30:#0,30:#115,60:#0,60:#102,90:#0,90:#117,120:#0,120:#97,'
     '140:#0,150:#0,150:#59,160:S,161:F,162:U,163:A,170:x,171:#255,172:#1,'
     '200:#0,200:#115'),
    # Esc ends the run early; keys after it must do nothing.
    ('esc', 9, 800, '80:f,137:Esc,138:s,139:u'),
    ('esc-buffered', 13, 300, '60:s,60:Esc,60:f'),
    # Effects left off at the end; keys in the first frame.
    ('off-at-end', 10, 1000, '1:f,1:u,2:f,400:s,700:u,701:a'),
    # Rapid toggling of the fireworks: erase passes that start bursts,
    # burst erase calls at clock 0, passes during every stage of a flight.
    ('fireworks-rapid', 11, 700, every(5, 690, 3, 'f')),
    # Rapid toggling of everything, ending on odd and even counts.
    ('all-rapid', 31337, 900,
     ','.join([every(7, 880, 11, 's'), every(9, 880, 13, 'f'),
               every(4, 880, 17, 'u'), every(12, 880, 19, 'a')])),
    # A long run with the effects switched off for long stretches.
    ('long-toggles', 77, 1800,
     '250:s,251:f,252:u,253:a,700:a,701:u,702:f,703:s,1200:f,1500:f,1790:s'),
    # Effects that start off: never drawn, then switched on by their keys
    # (an erase pass over elements that were never drawn) and off again.
    ('start-snow-fountains', 21, 400, '150:f,151:a,300:s,301:u', 'su'),
    ('start-fireworks', 22, 300, '1:s,120:s,200:f', 'f'),
    ('start-swirl-late', 23, 500, '90:a,400:u', 'a'),
    ('start-none', 24, 260, '40:u,41:s,100:f,160:a', 'none'),
]


def effects_of(run):
    """The --effects letters of a run of RUNS."""
    return run[4] if len(run) > 4 else 'sfua'


def model_letters(effects):
    """The letters of the effects on, from an --effects value."""
    return '' if effects == 'none' else effects

SELF_TEST_SEED_SHIFT = 1

# Screens are compared not only at the end of a run but at checkpoints along
# it: a difference that a later erase would hide (a spark drawn one frame
# too many, say) still shows at a checkpoint that falls on it.  A run of F
# frames is checked after frames 1, 2, 3, every F // CHECKPOINTS_PER_RUN
# frames, at the end, and in the frame of each of its first KEY_CHECKPOINTS
# keys and the frame after it.  Each checkpoint is one more native run.
CHECKPOINTS_PER_RUN = 120
KEY_CHECKPOINTS = 24


def checkpoints(frames, keys):
    step = max(1, frames // CHECKPOINTS_PER_RUN)
    points = {1, 2, 3, frames}
    points.update(range(step, frames + 1, step))
    for frame, _ in reference_model.parse_keys(keys)[:KEY_CHECKPOINTS]:
        points.update((frame, frame + 1))
    return sorted(point for point in points if 1 <= point <= frames)


def run_native(binary, seed, frames, keys, workdir, effects='sfua'):
    """The native program's final screen for one run (a bytearray)."""
    dump = os.path.join(workdir, 'native-%d-%d-%d.png' % (seed, frames, os.getpid()))
    command = [binary, '--display', 'headless', '--seed', str(seed), '--frames', str(frames),
               '--dump', dump]
    if effects != 'sfua':
        command += ['--effects', effects]
    if keys:
        command += ['--keys', keys]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=120)
    if result.returncode != 0:
        raise RuntimeError('%s exited with %d: %s' % (' '.join(command), result.returncode,
                                                       result.stderr.decode(errors='replace')))
    width, height, pixels = png_reader.read_indexed_png(dump, PALETTE)
    os.remove(dump)
    if (width, height) != (WIDTH, HEIGHT):
        raise RuntimeError('dump is %dx%d, expected %dx%d' % (width, height, WIDTH, HEIGHT))
    return pixels


def command_line(binary, seed, frames, keys, effects):
    """The native command line of a run; keys after its last frame are left out."""
    text = '%s --display headless --seed %d --frames %d' % (binary, seed, frames)
    if effects != 'sfua':
        text += ' --effects ' + effects
    keys = ','.join(item for item in keys.split(',') if item and
                    int(item.partition(':')[0]) <= frames)
    if keys:
        text += ' --keys %s' % keys
    return text + ' --dump out.png'


def differences(native, model):
    return [i for i in range(len(native)) if native[i] != model[i]]


def model_screens(seed, frames, keys, wanted, effects):
    """The model's screens after the frames in `wanted` (held compressed
    while the run goes on).

    A run that Esc ends early keeps its last screen for every later frame.
    """
    screens = {}

    def keep(frame, screen):
        if frame in wanted:
            screens[frame] = zlib.compress(bytes(screen), 1)
        keep.last = (frame, screen)

    keep.last = None
    reference_model.ReferenceModel(seed, model_letters(effects)).run(
        frames, reference_model.parse_keys(keys), on_frame=keep)
    last_frame, last_screen = keep.last
    final = zlib.compress(bytes(last_screen), 1)
    for frame in wanted:
        if frame > last_frame:
            screens[frame] = final
    return {frame: bytearray(zlib.decompress(data)) for frame, data in screens.items()}


def describe(report, binary, seed, frames, keys, effects, native, model, what):
    diff = differences(native, model)
    report.append('  %s: %d pixels differ after frame %d' % (what, len(diff), frames))
    report.append('  reproduce: %s' % command_line(binary, seed, frames, keys, effects))
    for index in diff[:12]:
        report.append('    pixel (%d, %d): native %d, model %d'
                      % (index % WIDTH, index // WIDTH, native[index], model[index]))
    if len(diff) > 12:
        report.append('    ... and %d more' % (len(diff) - 12))


def check_run(binary, name, seed, frames, keys, effects, workdir):
    started = time.monotonic()
    try:
        return compare_run(binary, name, seed, frames, keys, effects, workdir, started)
    except (RuntimeError, OSError, subprocess.SubprocessError, png_reader.PngError) as error:
        return name, False, 0, 0, time.monotonic() - started, ['run %s: %s' % (name, error)]


def compare_run(binary, name, seed, frames, keys, effects, workdir, started):
    points = checkpoints(frames, keys)
    model = model_screens(seed, frames, keys, set(points), effects)
    lit = sum(1 for colour in model[frames] if colour)
    report = []
    previous = 0
    for point in points:
        native = run_native(binary, seed, point, keys, workdir, effects)
        if native == model[point]:
            previous = point
            continue
        report.append('run %s (seed %d, %d frames): the screens differ' % (name, seed, frames))
        if point != frames:
            describe(report, binary, seed, frames, keys, effects,
                     run_native(binary, seed, frames, keys, workdir, effects), model[frames],
                     'at the end')
        # Every frame between the last equal checkpoint and this one.
        between = set(range(previous + 1, point + 1))
        screens = model_screens(seed, point, keys, between, effects)
        for frame in sorted(between):
            native = run_native(binary, seed, frame, keys, workdir, effects)
            if native != screens[frame]:
                describe(report, binary, seed, frame, keys, effects, native, screens[frame],
                         'first difference')
                break
        break
    if not report and lit == 0:
        report.append('run %s: both screens are black, which no run should give' % name)
    return name, not report, lit, len(points), time.monotonic() - started, report


def check_png_reader(workdir):
    """Round trip through the PNG reader: all five row filters, 4 and 8 bits."""
    def chunk(kind, data):
        body = kind + data
        return (struct.pack('>I', len(data)) + body
                + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF))

    def predictor(kind, left, up, upper_left):
        if kind == 1:
            return left
        if kind == 2:
            return up
        if kind == 3:
            return (left + up) >> 1
        if kind == 4:
            return png_reader._paeth(left, up, upper_left)
        return 0

    generator = random.Random(20)
    width, height = 29, 12
    ok = True
    for depth in (4, 8):
        colours = [[generator.randrange(16) for _ in range(width)] for _ in range(height)]
        per_byte = 8 // depth
        stride = (width * depth + 7) // 8
        # The file lists the palette backwards: the reader must map by RGB.
        file_palette = b''.join(struct.pack('>I', PALETTE[15 - i])[1:] for i in range(16))
        raw = bytearray()
        prior = bytearray(stride)
        for row, values in enumerate(colours):
            line = bytearray(stride)
            for column, colour in enumerate(values):
                line[column // per_byte] |= (15 - colour) << (8 - depth * (column % per_byte + 1))
            kind = row % 5
            raw.append(kind)
            for i in range(stride):
                left = line[i - 1] if i else 0
                upper_left = prior[i - 1] if i else 0
                raw.append((line[i] - predictor(kind, left, prior[i], upper_left)) & 0xFF)
            prior = line
        path = os.path.join(workdir, 'reader-%d.png' % depth)
        with open(path, 'wb') as out:
            out.write(b'\x89PNG\r\n\x1a\n'
                      + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, 3, 0, 0, 0))
                      + chunk(b'PLTE', file_palette)
                      + chunk(b'IDAT', zlib.compress(bytes(raw)))
                      + chunk(b'IEND', b''))
        got = png_reader.read_indexed_png(path, PALETTE)
        want = (width, height, bytearray(c for values in colours for c in values))
        if got != want:
            print('self-test: the PNG reader misreads a %d-bit test picture' % depth)
            ok = False
    return ok


def self_test(binary, workdir):
    """The checking machinery itself: the model's worked examples, the PNG
    reader, and whether a comparison can fail at all."""
    ok = True
    for failure in model_checks.run_checks():
        print('self-test: model check failed: %s' % failure)
        ok = False
    ok = check_png_reader(workdir) and ok
    # The comparison must notice a change: a model run on another seed.
    seed, frames = 4, 30
    native = run_native(binary, seed, frames, '', workdir)
    if native != reference_model.run_model(seed, frames):
        print('self-test: native and model disagree on seed %d, %d frames' % (seed, frames))
        ok = False
    if native == reference_model.run_model(seed + SELF_TEST_SEED_SHIFT, frames):
        print('self-test: a model run on another seed matched the native screen; '
              'the comparison sees nothing')
        ok = False
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('binary', help='the native particles program')
    parser.add_argument('--jobs', type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument('--only', action='append', default=[], help='run only these runs')
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    runs = [run for run in RUNS if not args.only or run[0] in args.only]
    if not runs:
        print('no such run: %s' % ', '.join(args.only))
        return 2

    started = time.monotonic()
    failures = 0
    with tempfile.TemporaryDirectory(prefix='model-check-') as workdir:
        if not self_test(binary, workdir):
            print('self-test failed')
            return 1
        # Longest runs first, so the pool finishes early.
        order = sorted(runs, key=lambda run: -run[2])
        with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = [pool.submit(check_run, binary, run[0], run[1], run[2], run[3],
                                   effects_of(run), workdir)
                       for run in order]
            results = {}
            for future in concurrent.futures.as_completed(futures):
                name, ok, lit, compared, seconds, report = future.result()
                results[name] = (ok, lit, compared, seconds, report)
        for name, seed, frames, *_ in runs:
            ok, lit, compared, seconds, report = results[name]
            print('%-20s seed %-10d %5d frames  %-4s  %3d screens compared  %5d lit at the end'
                  '  %5.1f s' % (name, seed, frames, 'ok' if ok else 'FAIL', compared, lit,
                                 seconds))
            for line in report:
                print(line)
            failures += 0 if ok else 1
    print('%d of %d runs agree; %.1f s' % (len(runs) - failures, len(runs),
                                         time.monotonic() - started))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
