#!/usr/bin/env python3
"""Checks of the reference model on its own, against worked examples.

The cross-check trusts the model only as far as the model follows the
program's rules; these checks replay single elements (one rocket, one drop)
and the first frames of a run, and compare what the model does with figures
worked out by hand for the program: burst frames, heights, landing steps,
launch angles and table values.  cross_check.py runs them first.
"""

import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import reference_model  # noqa: E402


class Recorder(reference_model.ReferenceModel):
    """A model that notes pixel writes and launches instead of keeping quiet."""

    def __init__(self, seed=1):
        self.pixels = []
        self.launches = []
        super().__init__(seed)

    def set_pixel(self, x, y, color):
        self.pixels.append((x, y, color))
        super().set_pixel(x, y, color)

    def launch_particle(self, angle, speed, p):
        self.launches.append((self.loopIndex, angle, speed))
        super().launch_particle(angle, speed, p)


def check(failures, condition, what):
    if not condition:
        failures.append(what)


def check_tables(failures):
    model = reference_model.ReferenceModel(1)
    cos, sin = model.CosTable, model.SinTable
    check(failures, cos[360] == 1.0 and cos[720] == 1.0, 'CosTable[360], [720] are 1')
    check(failures, sin[90] == 1.0 and sin[450] == 1.0, 'SinTable[90], [450] are 1')
    check(failures, cos[180] == -1.0, 'CosTable[180] is -1')
    check(failures, all(abs(cos[k + 360] - cos[k]) < 1e-11 and abs(sin[k + 360] - sin[k]) < 1e-11
                        for k in range(1, 361)), 'entries k + 360 repeat entries k')
    check(failures, model.BurstX[20] == 30.0 and abs(model.BurstY[20]) < 1e-9,
          'BurstX[20] is 30, BurstY[20] about 0')
    check(failures, model.BurstY[5] == 30.0 and abs(model.BurstX[5]) < 1e-9,
          'BurstY[5] is 30, BurstX[5] about 0')
    check(failures, model.BurstX[10] == -30.0, 'BurstX[10] is -30')
    check(failures, model.loopIndex == 300, 'loopIndex holds the last start-up bound (300)')


def check_rocket(failures):
    """Column 320, angle 90, speed 20: bursts in frame 78 at (320, 270)."""
    model = Recorder()
    rocket = model.rockets[1]
    model.launch_particle(90, 20, rocket)
    rocket.launchX = 320
    head_rows = []
    burst_frame = None
    relaunch_frame = None
    for frame in range(0, 200):
        if frame > 0:
            model.rocket_step(rocket, 0)
            if rocket.bursting and burst_frame is None:
                burst_frame = frame
                centre = (rocket.x, rocket.y)
            if rocket.done:
                relaunch_frame = frame
                break
        model.pixels = []
        model.rocket_step(rocket, rocket.color)
        if not rocket.bursting:
            head_rows.append(model.pixels[4][1])  # the glyph's centre pixel
    check(failures, len(head_rows) == 78, 'rocket head drawn in frames 0 to 77 (%d)'
          % len(head_rows))
    check(failures, head_rows[:1] == [470] and min(head_rows) == 266 and head_rows[-1] == 269,
          'rocket head rises from row 470 to 266 and sinks to 269')
    check(failures, burst_frame == 78 and centre == (320, 270),
          'rocket burst starts in frame 78 centred on (320, 270)')
    check(failures, relaunch_frame == 109, 'rocket relaunched in frame 109 (%s)' % relaunch_frame)


def check_burst(failures):
    """31 drawing calls: first ring alone in calls 0..10, both rings in
    11..19, the second ring alone in 20..30; spark 20 at burst time 1.9."""
    model = Recorder()
    rocket = model.rockets[1]
    rocket.bursting = True
    rocket.secondRing = True
    rocket.color = 5
    rocket.x, rocket.y = 300, 200
    rocket.done = False  # start-up marked it for launch
    counts = []
    while not rocket.done and len(counts) < 100:
        model.pixels = []
        model.rocket_step(rocket, rocket.color)
        counts.append(len(model.pixels))
        if len(counts) == 20:
            # both rings: spark k of the first ring, then of the second;
            # the third of a spark's five pixels is its centre
            check(failures, model.pixels[19 * 2 * 5 + 2] == (357, 218, 5),
                  'spark 20 at burst time 1.9 lies at (+57, +18)')
    check(failures, counts == [100] * 11 + [200] * 9 + [100] * 11,
          'a burst with a second ring: 31 drawing calls, rings in calls 0..19 and 11..30')


def fountain_flight(angle, speed):
    model = Recorder()
    model.loopIndex = 1
    drop = model.fountainDrops[1]
    model.launch_particle(angle, speed, drop)
    rows, steps = [], 0
    while True:
        model.pixels = []
        model.fountain_step(True)
        steps += 1
        if drop.done:
            return rows, steps
        rows.append(model.pixels[3][1])


def check_fountain(failures):
    rows, steps = fountain_flight(90, 12)
    check(failures, len(rows) == 122 and steps == 123 and min(rows) == 397,
          'fountain drop at 90 degrees, speed 12: 122 drawn steps, top row 397')
    rows, steps = fountain_flight(16, 3)
    check(failures, len(rows) == 8 and steps == 9 and set(rows) == {470},
          'fountain drop at 16 degrees, speed 3: 8 steps along row 470')


def check_swirl(failures):
    model = Recorder()
    model.run(2)
    by_drop = {}
    # The second frame launches drops 1..240 after the 80 fountain drops of
    # frame 1 and the rockets of both frames: take the last 240 launches.
    for drop, angle, speed in model.launches[-240:]:
        by_drop[drop] = angle
    check(failures, sorted(by_drop) == list(range(1, 241)), 'all 240 swirl drops launched')
    check(failures, by_drop.get(1) == 240 and by_drop.get(2) == 240 and by_drop.get(3) == 241,
          'swirl drops 1, 2, 3 get angles 240, 240, 241')
    third = [by_drop[d] for d in range(161, 241)]
    check(failures, min(third) == 32 and max(third) == 48, 'drops 161..240 get angles 32..48')
    check(failures, (model.emitterX, model.emitterY) == (3, 100), 'emitter at (3, 100) in frame 2')
    orbit = reference_model.ReferenceModel(1)
    start = None
    for frame in range(1, 2000):
        orbit.emitter_update()
        if orbit.orbitAngle == 1.0:
            if start is not None:
                check(failures, frame - start == 899, 'one emitter revolution is 899 frames')
                break
            start = frame


def check_rounding(failures):
    cases = [(2.5, 3), (-2.5, -3), (0.5, 1), (-0.5, -1), (1.4999999999999998, 1),
             (0.49999999999999994, 0), (-0.49999999999999994, 0), (2.4, 2), (-2.6, -3),
             (0.0, 0), (-0.0, 0), (470.5, 471), (-146.5, -147)]
    for value, want in cases:
        got = reference_model.round_half_away(value)
        check(failures, got == want, 'Round(%r) is %d (got %d)' % (value, want, got))


def run_checks():
    failures = []
    for part in (check_rounding, check_tables, check_rocket, check_burst, check_fountain,
                 check_swirl):
        part(failures)
    return failures


def main():
    failures = run_checks()
    for failure in failures:
        print('model check failed: %s' % failure)
    print('%d model check(s) failed' % len(failures) if failures else 'model checks ok')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
