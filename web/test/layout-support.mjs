// What the layout tests share: the size the picture should show at, and
// where the page has put it.
import assert from 'node:assert/strict';

// The size the picture should show at in a space of this many CSS pixels:
// the largest whole number of device pixels per screen pixel when that is
// 2 or more or at least 90% of the largest 4:3 size that fits, else that;
// below one device pixel per screen pixel, the whole device pixels that fit.
export function expectedSize(width, height, ratio) {
  const fits = Math.min(width * ratio / 640, height * ratio / 480);
  if (fits < 1) return [Math.floor(640 * fits) / ratio, Math.floor(480 * fits) / ratio];
  const whole = Math.floor(fits);
  const scale = (whole >= 2 || (whole >= 1 && whole >= 0.9 * fits) ? whole : fits) / ratio;
  return [640 * scale, 480 * scale];
}

// Layout snaps to 1/64 of a CSS pixel, hence the margin.
export function assertNear(actual, wanted, what) {
  assert.ok(actual.every((v, i) => Math.abs(v - wanted[i]) <= 1 / 32),
            `${what}: ${actual.join(' x ')} for ${wanted.join(' x ')}`);
}

// The canvas's rectangle and the space it may take: the page below the
// controls, or all of it where they are over the picture (folded, or where
// they would take too much of it) and in full screen.
export async function layout(page) {
  return page.evaluate(() => {
    const rect = (e) => e.getBoundingClientRect().toJSON();
    const controls = document.getElementById('controls').getBoundingClientRect();
    const classes = document.body.classList;
    const over = classes.contains('over') || classes.contains('folded') || document.fullscreenElement !== null;
    return {
      canvas: rect(document.getElementById('screen')),
      report: document.getElementById('report').hidden ? null : rect(document.getElementById('report')),
      space: [innerWidth, innerHeight - (over ? 0 : controls.bottom)],
      window: [innerWidth, innerHeight],
      controlsHeight: controls.height,
      over,
      folded: classes.contains('folded'),
      ratio: devicePixelRatio,
      buffer: [document.getElementById('screen').width, document.getElementById('screen').height],
      scrollWidth: document.documentElement.scrollWidth,
      clientWidth: document.documentElement.clientWidth,
    };
  });
}

// Waits for the canvas to settle at its size for the space, then checks it.
export async function assertFits(page, what) {
  const near = (actual, wanted) => actual.every((v, i) => Math.abs(v - wanted[i]) <= 1 / 32);
  for (let start = Date.now(); ;) {
    const {canvas, space, ratio} = await layout(page);
    const shown = [canvas.width, canvas.height];
    const wanted = expectedSize(...space, ratio);
    if (near(shown, wanted)) return canvas;
    if (Date.now() - start > 10000) assert.fail(`${what}: ${shown.join(' x ')} for ${wanted.join(' x ')}`);
    await page.waitForTimeout(20);
  }
}

export function overlaps(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
