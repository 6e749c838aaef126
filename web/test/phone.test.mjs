// The page on phones as playwright describes them, held either way, and in
// windows too small for the whole picture at one device pixel per screen
// pixel: the room the picture gets, the controls folding away, full
// screen, and every lit pixel on the screen.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {devices} from 'playwright-core';
import {PNG} from 'pngjs';

import {
  browserAndServer, canvasPixels, firstDifference, keysRead, nativeScreen, openPage, programReady,
  runEnded,
} from './harness.mjs';
import {assertFits, assertNear, expectedSize, layout} from './layout-support.mjs';

// Phones as playwright describes them, held either way.
const kPhones = ['Pixel 5', 'Pixel 5 landscape', 'iPhone 13', 'iPhone 13 landscape'];

describe('the page on phones and in small windows', () => {
  const suite = browserAndServer();

  // Phones as playwright describes them, held either way: at least one
  // device pixel per screen pixel, the picture centred and whole; the
  // controls fold away and come back by a tap on the picture or their
  // button; in full screen a tap brings back the toggles and End run.
  for (const name of kPhones) {
    test(`on a ${name} the picture gets the room, and full screen keeps the controls at hand`, async () => {
      const device = devices[name];
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=7`, {context: device});
      await programReady(page);
      await page.waitForSelector('#fold', {state: 'visible'});
      const measure = async (what) => {
        const shown = await layout(page);
        const scale = Math.min(shown.canvas.width / 640, shown.canvas.height / 480) * shown.ratio;
        console.log(`# ${name} (${shown.window.join(' x ')} CSS px at ${shown.ratio}), ${what}: ` +
                    `picture ${shown.canvas.width.toFixed(1)} x ${shown.canvas.height.toFixed(1)} CSS px, ` +
                    `${scale.toFixed(2)} device pixels per screen pixel`);
        assert.ok(scale >= 1, `${what}: ${scale} device pixels per screen pixel`);
        assert.deepEqual(shown.buffer, [640, 480]);
        const {canvas, window} = shown;
        assert.ok(canvas.left >= 0 && canvas.top >= 0 && canvas.right <= window[0] + 1 / 32 &&
                  canvas.bottom <= window[1] + 1 / 32, `${what}: the whole picture in the window`);
        // Centred; below the controls of an upright phone, at their foot.
        const top = shown.over ? 0 : window[1] - shown.space[1];
        const middle = shown.over || shown.space[0] >= shown.space[1] ? top + shown.space[1] / 2
            : top + canvas.height / 2;
        assertNear([canvas.left + canvas.width / 2, canvas.top + canvas.height / 2],
                   [window[0] / 2, middle], `${what}: centred`);
        await assertFits(page, what);
        return shown;
      };
      const open = await measure('controls shown');
      // Folded by a tap on the picture, and back by another.
      const tapPicture = async () => {
        const {canvas} = await layout(page);
        await page.touchscreen.tap(canvas.left + canvas.width / 2, canvas.bottom - 4);
      };
      await tapPicture();
      await page.waitForFunction(() => document.body.classList.contains('folded'));
      assert.ok(await page.isHidden('#share'));
      const folded = await measure('controls folded');
      assert.ok(folded.canvas.width >= open.canvas.width - 1 / 32, 'folding never shrinks the picture');
      await tapPicture();
      await page.waitForFunction(() => !document.body.classList.contains('folded'));
      assert.ok(await page.isVisible('#share'));
      await page.tap('#fold');
      await page.waitForFunction(() => document.body.classList.contains('folded'));
      await page.tap('#fold');
      await page.waitForFunction(() => !document.body.classList.contains('folded'));
      // Full screen: the picture alone, then the controls by a tap, and
      // a new run ended from there.
      await page.tap('#full-screen');
      await page.waitForFunction(() => document.fullscreenElement !== null);
      await page.waitForFunction(() => document.body.classList.contains('folded'));
      await measure('full screen');
      await tapPicture();
      await page.waitForSelector('button[data-key="115"]', {state: 'visible'});
      for (const key of [115, 102, 117, 97, 27]) {
        const box = await page.locator(`button[data-key="${key}"]`).boundingBox();
        assert.ok(box.y >= 0 && box.y + box.height <= device.viewport.height, `${key} within the screen`);
        await page.tap(`button[data-key="${key}"]`);
        await page.waitForFunction((n) => particles.UTF8ToString(particles._particles_keys_read())
            .split(',').filter(Boolean).length >= n, [115, 102, 117, 97, 27].indexOf(key) + 1);
      }
      await runEnded(page);
      assert.deepEqual((await keysRead(page)).map(([, code]) => code), [115, 102, 117, 97, 27]);
      assert.ok(await page.evaluate(() => document.fullscreenElement !== null), 'still full screen');
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  // What reaches a phone's screen: every lit pixel of the native screen
  // shows in its colour among the device pixels it covers (at a scale that
  // is not whole the browser's own rounding may move a block's edge by a
  // device pixel, hence the one each way); but for the corner that the
// end-of-run box may cover.
  for (const name of kPhones) {
    test(`on a ${name} every lit pixel reaches the screen`, async () => {
      const device = devices[name];
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=7&frames=693&fps=0`,
                                              {context: device});
      await runEnded(page);
      await page.tap('#fold');
      await page.waitForFunction(() => document.body.classList.contains('folded'));
      const {canvas, report, ratio} = await layout(page);
      const shot = PNG.sync.read(await page.screenshot());
      const native = await nativeScreen(['--seed', '7', '--frames', '693']);
      const lost = [];
      for (let y = 0; y < 480; ++y) {
        for (let x = 0; x < 640; ++x) {
          const colour = native.readUInt32BE((y * 640 + x) * 4);
          if (colour === 0x000000FF) continue;
          const across = (start, size, i, whole) => [Math.floor((start + i * size / whole) * ratio) - 1,
                                                     Math.ceil((start + (i + 1) * size / whole) * ratio) + 1];
          const [left, right] = across(canvas.left, canvas.width, x, 640);
          const [top, bottom] = across(canvas.top, canvas.height, y, 480);
          // Under the end-of-run box, where it has to go over the picture.
          const at = [canvas.left + (x + 0.5) * canvas.width / 640, canvas.top + (y + 0.5) * canvas.height / 480];
          if (at[0] >= report.left - 1 && at[0] <= report.right + 1 && at[1] >= report.top - 1 &&
              at[1] <= report.bottom + 1) continue;
          let seen = false;
          for (let dy = Math.max(top, 0); dy < Math.min(bottom, shot.height) && !seen; ++dy) {
            for (let dx = Math.max(left, 0); dx < Math.min(right, shot.width) && !seen; ++dx) {
              seen = shot.data.readUInt32BE((dy * shot.width + dx) * 4) === colour;
            }
          }
          if (!seen) lost.push(`(${x}, ${y})`);
        }
      }
      assert.deepEqual(lost.slice(0, 10), [], `${lost.length} lit pixels not on the screen`);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  // Where not even one device pixel per screen pixel fits, the canvas
  // holds the picture shrunk to the device pixels there are, each the
  // highest colour index of its block (as the given window's preview
  // draws it): every lit pixel shows.
  for (const [width, height, ratio] of [[300, 200, 1], [200, 150, 2], [320, 100, 1]]) {
    test(`a ${width} x ${height} window at ${ratio} device pixels each shows the picture shrunk, no lit pixel lost`, async () => {
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=7&frames=693&fps=0`,
          {context: {viewport: {width, height}, deviceScaleFactor: ratio}});
      await runEnded(page);
      const shown = await layout(page);
      const wanted = expectedSize(width, height, ratio).map((side) => Math.round(side * ratio));
      assert.deepEqual(shown.buffer, wanted, 'the canvas at the device pixels that fit');
      assertNear([shown.canvas.width * ratio, shown.canvas.height * ratio], wanted, 'one canvas pixel a device pixel');
      const native = await nativeScreen(['--seed', '7', '--frames', '693']);
      assert.equal(firstDifference(await canvasPixels(page), shrunk(native, ...wanted)), null);
      // Back to a large window: the whole picture again, the same screen.
      await page.setViewportSize({width: 1300, height: 1050});
      await page.waitForFunction(() => document.getElementById('screen').width === 640);
      assert.equal(firstDifference(await canvasPixels(page), native), null);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});

// The standard 16 colours, RGBA; a screen's pixel's index is its place here.
const kPalette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
    .map((rgb) => ((rgb << 8) | 0xFF) >>> 0);

// A 640 x 480 RGBA screen shrunk to width x height: each pixel the highest
// palette index of the screen pixels from i * 640 / width up to
// (i + 1) * 640 / width (at least one), the same down the rows.
function shrunk(screen, width, height) {
  const index = new Map(kPalette.map((rgba, i) => [rgba, i]));
  const span = (i, drawn, whole) => {
    const first = Math.floor(i * whole / drawn);
    return [first, Math.max(Math.floor((i + 1) * whole / drawn), first + 1)];
  };
  const out = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const [top, bottom] = span(y, height, 480);
    for (let x = 0; x < width; ++x) {
      const [left, right] = span(x, width, 640);
      let highest = 0;
      for (let sy = top; sy < bottom; ++sy) {
        for (let sx = left; sx < right; ++sx) {
          highest = Math.max(highest, index.get(screen.readUInt32BE((sy * 640 + sx) * 4)));
        }
      }
      out.writeUInt32BE(kPalette[highest], (y * width + x) * 4);
    }
  }
  return out;
}
