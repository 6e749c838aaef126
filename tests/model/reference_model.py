#!/usr/bin/env python3
"""A second, independent model of the particle animation, in plain Python.

The model replays a whole run the way the program is meant to: the start-up
order, the frame loop with its four effect phases, every pixel write in order,
every random draw in order, the key handling with its erase passes, and the
exit after frame N or on Esc.  Its only output is the final screen: 640 x 480
colour indices.  The cross-check (cross_check.py) compares that screen with
the one the native program dumps.

It is kept deliberately literal: one routine per routine of the program, the
real-valued clocks as running sums in double precision (Python floats are
IEEE doubles) with the products formed in the order the program forms them,
and the one program-wide loop index that SnowStep, FountainStep and
SwirlStep read instead of taking an argument.

Only the standard library is used (math, struct, zlib).

Command line, for poking at single runs:
    reference_model.py --seed S --frames N [--keys LIST] [--effects LETTERS]
                       [--dump out.png]
LIST is the native program's format: comma-separated FRAME:KEY items, KEY
one character, Esc, or #N for the code N.  LETTERS names the effects that
are on from the first frame (s, f, u, a; all four when left out).
"""

import math
import struct
import sys
import zlib

WIDTH = 640
HEIGHT = 480

# The standard 16-colour palette, as 0xRRGGBB.
PALETTE = (0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55,
           0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF)

ESC = 27
KEY_SNOW = ord('s')
KEY_FIREWORKS = ord('f')
KEY_FOUNTAINS = ord('u')
KEY_SWIRL = ord('a')

DEGREES_PER_RADIAN = 57.2957795131


# ---------------------------------------------------------------------------
# Number services


def round_half_away(value):
    """Nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).

    Python's round() rounds halves to even, and floor(v + 0.5) goes wrong
    just below a half (0.49999999999999994 + 0.5 rounds up to 1.0), so the
    fraction is split off exactly and compared with one half.
    """
    whole = math.trunc(value)
    fraction = value - whole  # exact: both lie within one binade of value
    if fraction >= 0.5:
        return whole + 1
    if fraction <= -0.5:
        return whole - 1
    return whole


def int16(value):
    """The value as a signed 16-bit integer (wrapping like the machine)."""
    return ((value + 0x8000) & 0xFFFF) - 0x8000


class Random:
    """The linear congruential generator of the program's own setting."""

    def __init__(self, seed):
        self.seed = seed & 0xFFFFFFFF

    def __call__(self, n):
        self.seed = (self.seed * 134775813 + 1) & 0xFFFFFFFF
        return (self.seed * n) >> 32


# ---------------------------------------------------------------------------
# Records


class Particle:
    """Rockets, fountain drops and swirl drops; every field starts at zero."""

    __slots__ = ('apexTime', 'vx', 'vy', 't', 'x', 'y', 'launchX', 'color',
                 'done', 'bursting', 'secondRing')

    def __init__(self):
        self.apexTime = 0.0
        self.vx = 0.0
        self.vy = 0.0
        self.t = 0.0
        self.x = 0
        self.y = 0
        self.launchX = 0
        self.color = 0
        self.done = False
        self.bursting = False
        self.secondRing = False


class Flake:
    __slots__ = ('phase', 'x', 'y', 'fallSpeed', 'drift')

    def __init__(self):
        self.phase = 0
        self.x = 0.0
        self.y = 0.0
        self.fallSpeed = 0.0
        self.drift = 0.0


# ---------------------------------------------------------------------------
# The model


class ReferenceModel:
    """One run of the animation, from start-up to the end of the frame loop."""

    def __init__(self, seed, effects='sfua'):
        # The display: colour indices, row after row.  Everything starts black.
        self.screen = bytearray(WIDTH * HEIGHT)
        self.writes = 0

        # Program-wide state, all zero before the first start-up step.
        self.loopIndex = 0
        self.snowOn = False
        self.fireworksOn = False
        self.fountainsOn = False
        self.swirlOn = False
        self.frameCount = 0
        self.lastKey = 0
        self.swirlAngle = 0.0
        self.orbitAngle = 0.0
        self.emitterX = 0
        self.emitterY = 0
        # Index 0 of every table and array is unused: they count from 1.
        self.CosTable = None
        self.SinTable = None
        self.BurstX = [0.0] * 21
        self.BurstY = [0.0] * 21
        self.flakes = [Flake() for _ in range(301)]
        self.rockets = [Particle() for _ in range(11)]
        self.fountainDrops = [Particle() for _ in range(81)]
        self.swirlDrops = [Particle() for _ in range(241)]

        self.seed = seed
        self.effects = effects
        self.random = None
        self.startup()

    # -- display ------------------------------------------------------------

    def set_pixel(self, x, y, color):
        """Set one pixel; off-screen pixels are ignored, not wrapped.

        x and y reach the display as signed 16-bit numbers, the colour as
        its low 8 bits; the display shows the low 4 bits of the colour.
        """
        self.writes += 1
        if not (0 <= x < WIDTH and 0 <= y < HEIGHT):
            x = int16(x)
            y = int16(y)
            if not (0 <= x < WIDTH and 0 <= y < HEIGHT):
                return
        self.screen[y * WIDTH + x] = color & 0x0F

    # -- start-up -------------------------------------------------------------

    def startup(self):
        # 1. platform services: nothing to do here.
        # 2.
        self.swirlAngle = 360.0
        # 3. seed the generator (the run's seed stands in for the time of day).
        self.random = Random(self.seed)
        # 4.
        self.build_trig_tables()
        # 5. the switches, as the run asks (all four on unless it says not).
        self.snowOn = 's' in self.effects
        self.fountainsOn = 'u' in self.effects
        self.fireworksOn = 'f' in self.effects
        self.swirlOn = 'a' in self.effects
        # 6. burst directions.
        for self.loopIndex in range(1, 21):
            k = self.loopIndex
            self.BurstX[k] = self.CosTable[18 * k] * 30
            self.BurstY[k] = self.SinTable[18 * k] * 30
        # 7, 8.
        for self.loopIndex in range(1, 11):
            self.rockets[self.loopIndex].done = True
        for self.loopIndex in range(1, 81):
            self.fountainDrops[self.loopIndex].done = True
        # 9.
        for self.loopIndex in range(1, 301):
            self.seed_flake(self.flakes[self.loopIndex])
        # 10.
        self.orbitAngle = 1.0
        # 11, 12: open the display, note the ticks: nothing to model.

    @staticmethod
    def deg_to_rad(degrees):
        return degrees / DEGREES_PER_RADIAN

    def build_trig_tables(self):
        # Blocks of room for 900 reals; only 1..720 are ever filled.
        self.CosTable = [0.0] * 901
        self.SinTable = [0.0] * 901
        for self.loopIndex in range(1, 721):
            i = self.loopIndex
            self.CosTable[i] = math.cos(self.deg_to_rad(i))
            self.SinTable[i] = math.sin(self.deg_to_rad(i))

    # -- shared launcher ------------------------------------------------------

    def launch_particle(self, angle, speed, p):
        rand = self.random
        p.t = 0.0
        p.done = False
        p.secondRing = rand(100) > 50
        p.launchX = rand(280) + 180
        p.color = rand(15) + 1
        p.bursting = False
        p.vy = speed * self.SinTable[angle]
        p.vx = speed * self.CosTable[angle]
        p.apexTime = p.vy / 9.81

    # -- snow -----------------------------------------------------------------

    def seed_flake(self, f):
        rand = self.random
        f.x = float(rand(640))
        f.y = float(rand(460) + 1)
        f.fallSpeed = rand(5) / 5 + 0.5
        f.phase = rand(50)

    def snow_step(self, color):
        f = self.flakes[self.loopIndex]
        if f.phase > 50:
            f.phase = 0
        else:
            f.phase = f.phase + 1
        if f.phase == 26:
            f.drift = 0.2
        elif f.phase == 50:
            f.drift = -0.2
        self.set_pixel(round_half_away(f.x), round_half_away(f.y), 0)
        f.y = f.y + f.fallSpeed
        f.x = f.x + f.drift
        self.set_pixel(round_half_away(f.x), round_half_away(f.y), color)

    def snow_phase(self):
        rand = self.random
        for self.loopIndex in range(1, 301):
            f = self.flakes[self.loopIndex]
            r = rand(9) + 470
            if f.y > r:
                # At rest: start again at the top, leaving the last pixel.
                f.x = float(rand(640))
                f.y = 1.0
                f.fallSpeed = rand(5) / 5 + 0.5
            else:
                self.snow_step(15)

    # -- fireworks: flight ----------------------------------------------------

    def draw_rocket_head(self, x, y, color):
        sp = self.set_pixel
        sp(x, y - 2, color)
        sp(x, y - 1, color)
        sp(x + 1, y, color)
        sp(x - 1, y, color)
        sp(x, y, color)
        sp(x, y + 1, color)
        sp(x + 1, y + 1, color)
        sp(x - 1, y + 1, color)

    def rocket_step(self, r, color):
        """One call of RocketStep on rocket r.

        The routine takes the rocket's fields as values, read at the moment
        of the call, and writes t, done, bursting, x and y back through
        references.  Everything below reads the values as passed, except
        the last test, which looks at the rocket's own bursting field.
        """
        apexTime = r.apexTime
        vx = r.vx
        vy = r.vy
        t = r.t
        x = r.x
        y = r.y
        launchX = r.launchX
        bursting = r.bursting
        secondRing = r.secondRing

        # 1.
        if color != 0:
            r.done = False
        # 2. Only an erase call can start the burst.
        if color == 0 and not bursting and apexTime + 0.3 <= t:
            r.bursting = True
            r.x = int16(launchX + round_half_away((10 * vx) * t))
            r.y = int16(470 - round_half_away(((vy * t) - ((4.9 * t) * t)) * 10))
            r.t = 0.0
        # 3.
        if bursting:
            self.burst_step(x, y, color, t, secondRing, r)
            return
        # 4.
        tau = t
        if color == 0:
            tau = t - 0.03
        # 5.
        hx = int16(launchX + round_half_away((10 * vx) * tau))
        hy = int16(470 - round_half_away(((vy * tau) - ((4.9 * tau) * tau)) * 10))
        self.draw_rocket_head(hx, hy, color)
        # 6.
        if not r.bursting:
            r.t = tau + 0.03

    def fireworks_phase(self):
        rand = self.random
        for self.loopIndex in range(1, 11):
            r = self.rockets[self.loopIndex]
            self.rocket_step(r, 0)
            if r.done:
                angle = rand(30) + 75
                speed = rand(15) + 15
                self.launch_particle(angle, speed, r)
            self.rocket_step(r, r.color)

    # -- fireworks: burst -----------------------------------------------------

    def draw_spark(self, x, y, color):
        sp = self.set_pixel
        sp(x + 1, y - 1, color)
        sp(x - 1, y - 1, color)
        sp(x, y, color)
        sp(x + 1, y + 1, color)
        sp(x - 1, y + 1, color)

    def burst_step(self, cx, cy, color, clock, secondRing, r):
        """BurstStep: r stands for the references to the rocket's done and t."""
        tau = clock
        if color == 0:
            tau = clock - 0.1
        BurstX = self.BurstX
        BurstY = self.BurstY
        for k in range(1, 21):
            if tau < 2.0:
                self.draw_spark(
                    int16(cx + round_half_away(BurstX[k] * tau)),
                    int16(cy + round_half_away(BurstY[k] * tau + (4.9 * tau) * tau)),
                    color)
            if tau > 1.0 and secondRing:
                s = tau - 1.0
                self.draw_spark(
                    int16(cx + round_half_away(s * BurstX[k])),
                    int16(cy + round_half_away(s * BurstY[k] + (s * 4.9) * s)),
                    color)
        if tau >= 3.0:
            r.done = True
        if color != 0:
            r.t = tau + 0.1

    # -- fountains ------------------------------------------------------------

    def fountain_step(self, draw):
        p = self.fountainDrops[self.loopIndex]
        t = p.t
        d = round_half_away((10 * p.vx) * t)
        h = round_half_away(((p.vy * t) - ((4.9 * t) * t)) * 10)
        row = 470 - h
        self.set_pixel(320 + d, row, 0)
        self.set_pixel(106 + d, row, 0)
        self.set_pixel(533 + d, row, 0)
        if not draw:
            return
        p.t = p.t + 0.02
        if 2 * p.apexTime > p.t:
            p.done = False
        else:
            p.done = True
            return
        t = p.t
        d = round_half_away((10 * p.vx) * t)
        h = round_half_away(((p.vy * t) - ((4.9 * t) * t)) * 10)
        row = 470 - h
        self.set_pixel(320 + d, row, 17 - p.color)
        self.set_pixel(106 + d, row, p.color)
        self.set_pixel(533 + d, row, p.color)

    def fountain_phase(self):
        rand = self.random
        for self.loopIndex in range(1, 81):
            p = self.fountainDrops[self.loopIndex]
            if not p.done:
                self.fountain_step(True)
            else:
                angle = rand(148) + 16
                speed = rand(10) + 3
                self.launch_particle(angle, speed, p)

    # -- swirl ----------------------------------------------------------------

    def emitter_update(self):
        if self.orbitAngle >= 360:
            self.orbitAngle = 1.0
        else:
            self.orbitAngle = self.orbitAngle + 0.4
        k = round_half_away(self.orbitAngle)
        self.emitterX = int16(round_half_away(self.SinTable[k] * 100))
        self.emitterY = int16(round_half_away(self.CosTable[k] * 100))

    def swirl_points(self, p, t, color_a, color_b):
        """Set the drop's four points for clock t; points 1 and 3 in color_a."""
        ex = p.x
        ey = p.y
        d = round_half_away((10 * p.vx) * t)
        h = round_half_away(((p.vy * t) - ((4.9 * t) * t)) * 10)
        self.set_pixel(320 + ey + d, 260 - ex - h, color_a)
        self.set_pixel(320 - ey + d, 220 + ex - h, color_b)
        self.set_pixel(320 + ex + d, 220 + ey - h, color_a)
        self.set_pixel(320 - ex + d, 260 - ey - h, color_b)

    def swirl_step(self, draw):
        p = self.swirlDrops[self.loopIndex]
        self.swirl_points(p, p.t, 0, 0)
        if not draw:
            return
        p.t = p.t + 0.02
        if 2 * p.apexTime > p.t:
            p.done = False
        else:
            p.done = True
            return
        self.swirl_points(p, p.t, 17 - p.color, p.color)

    def swirl_phase(self):
        rand = self.random
        for self.loopIndex in range(1, 241):
            p = self.swirlDrops[self.loopIndex]
            if not p.done:
                self.swirl_step(True)
            else:
                if self.swirlAngle >= 720:
                    self.swirlAngle = 361.0
                else:
                    self.swirlAngle = self.swirlAngle + 0.2
                # div truncates toward zero; loopIndex - 1 is never negative.
                angle = (round_half_away(self.swirlAngle)
                         - ((self.loopIndex - 1) // 80 + 1) * 120)
                speed = rand(10) + 5
                self.launch_particle(angle, speed, p)
                p.apexTime = rand(25) / 100 + 0.01
                p.x = self.emitterX
                p.y = self.emitterY

    # -- keys -----------------------------------------------------------------

    def handle_key(self, key):
        if key == KEY_SNOW:
            self.snowOn = not self.snowOn
            for self.loopIndex in range(1, 301):
                self.snow_step(0)
        elif key == KEY_FIREWORKS:
            self.fireworksOn = not self.fireworksOn
            for self.loopIndex in range(1, 11):
                self.rocket_step(self.rockets[self.loopIndex], 0)
        elif key == KEY_FOUNTAINS:
            self.fountainsOn = not self.fountainsOn
            for self.loopIndex in range(1, 81):
                self.fountain_step(False)
        elif key == KEY_SWIRL:
            self.swirlOn = not self.swirlOn
            for self.loopIndex in range(1, 241):
                self.swirl_step(False)

    # -- the frame loop -------------------------------------------------------

    def run(self, frames, keys=(), on_frame=None):
        """Run the frame loop for at most `frames` frames.

        keys: (frame, code) items, frames counted from 1; each item enters
        the key buffer just before the keyboard poll of its frame, items of
        one frame in the order given.  At most one code is read per frame.
        The loop ends when Esc is read or after frame `frames`.
        on_frame, if given, is called as on_frame(frame, screen) at the end
        of every frame, key handling included.
        Returns the final screen.
        """
        script = sorted(keys, key=lambda item: item[0])  # stable
        buffer = []
        next_item = 0
        frame = 0
        while True:
            frame += 1
            self.emitter_update()
            if self.snowOn:
                self.snow_phase()
            if self.fireworksOn:
                self.fireworks_phase()
            if self.fountainsOn:
                self.fountain_phase()
            if self.swirlOn:
                self.swirl_phase()
            self.frameCount += 1
            while next_item < len(script) and script[next_item][0] <= frame:
                buffer.append(script[next_item][1])
                next_item += 1
            if buffer:
                self.lastKey = buffer.pop(0) & 0xFF
                self.handle_key(self.lastKey)
                if on_frame is not None:
                    on_frame(frame, self.screen)
                if self.lastKey == ESC:
                    break
            elif on_frame is not None:
                on_frame(frame, self.screen)
            if frame >= frames:
                break
        return self.screen


def run_model(seed, frames, keys=(), effects='sfua'):
    """The final screen of one run (a bytearray of colour indices)."""
    return ReferenceModel(seed, effects).run(frames, keys)


# ---------------------------------------------------------------------------
# Command-line helpers


def parse_keys(text):
    """Parse the native program's --keys LIST into (frame, code) items."""
    items = []
    if not text:
        return items
    for item in text.split(','):
        frame_text, sep, name = item.partition(':')
        if not sep or not frame_text.isdigit():
            raise ValueError("bad key item %r" % item)
        if len(name) == 1:
            code = ord(name)
        elif name == 'Esc':
            code = ESC
        elif len(name) > 1 and name[0] == '#' and name[1:].isdigit():
            code = int(name[1:])
            if code > 255:
                raise ValueError("bad key item %r" % item)
        else:
            raise ValueError("bad key item %r" % item)
        items.append((int(frame_text), code))
    return items


def write_png(path, screen):
    """Write the screen as an 8-bit paletted PNG (for looking at a run)."""
    def chunk(kind, data):
        body = kind + data
        return (struct.pack('>I', len(data)) + body
                + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF))
    raw = bytearray()
    for row in range(HEIGHT):
        raw.append(0)
        raw += screen[row * WIDTH:(row + 1) * WIDTH]
    palette = b''.join(struct.pack('>I', c)[1:] for c in PALETTE)
    data = (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', WIDTH, HEIGHT, 8, 3, 0, 0, 0))
            + chunk(b'PLTE', palette)
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + chunk(b'IEND', b''))
    with open(path, 'wb') as out:
        out.write(data)


def main(argv):
    seed = 0
    frames = None
    keys = []
    dump = None
    effects = 'sfua'
    args = list(argv)
    while args:
        name = args.pop(0)
        if not args:
            print("%s: missing value" % name, file=sys.stderr)
            return 2
        value = args.pop(0)
        if name == '--seed':
            seed = int(value)
        elif name == '--frames':
            frames = int(value)
        elif name == '--keys':
            keys = parse_keys(value)
        elif name == '--effects':
            effects = value
        elif name == '--dump':
            dump = value
        else:
            print("unknown option %s" % name, file=sys.stderr)
            return 2
    if frames is None or frames < 1:
        print("usage: reference_model.py --seed S --frames N [--keys LIST] [--effects LETTERS]"
              " [--dump out.png]",
              file=sys.stderr)
        return 2
    model = ReferenceModel(seed, effects)
    model.run(frames, keys)
    lit = sum(1 for c in model.screen if c)
    print("frames %d, pixel writes %d, lit pixels %d" % (model.frameCount, model.writes, lit))
    if dump:
        write_png(dump, model.screen)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
