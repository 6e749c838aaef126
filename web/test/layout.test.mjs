// The picture on the screen: its shown size in the space below the
// controls, the end-of-run box beside or below it, full screen by button
// and key, the pointer in full screen, and the page on a phone.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {devices} from 'playwright-core';
import {PNG} from 'pngjs';

import {
  browserAndServer, canvasPixels, firstDifference, frameReached, keyList, keysRead, nativeScreen,
  openPage, programReady, runEnded,
} from './harness.mjs';

const kPhone = devices['Pixel 5'];

// The size the picture should show at in a space of this many CSS pixels:
// the largest whole number of device pixels per screen pixel when that is
// 2 or more or at least 90% of the largest 4:3 size that fits, else that;
// below one device pixel per screen pixel, the whole device pixels that fit.
function expectedSize(width, height, ratio) {
  const fits = Math.min(width * ratio / 640, height * ratio / 480);
  if (fits < 1) return [Math.floor(640 * fits) / ratio, Math.floor(480 * fits) / ratio];
  const whole = Math.floor(fits);
  const scale = (whole >= 2 || (whole >= 1 && whole >= 0.9 * fits) ? whole : fits) / ratio;
  return [640 * scale, 480 * scale];
}

// Layout snaps to 1/64 of a CSS pixel, hence the margin.
function assertNear(actual, wanted, what) {
  assert.ok(actual.every((v, i) => Math.abs(v - wanted[i]) <= 1 / 32),
            `${what}: ${actual.join(' x ')} for ${wanted.join(' x ')}`);
}

// The canvas's rectangle and the space it may take: the page below the
// controls, or all of it where they are over the picture (folded, or where
// they would take too much of it) and in full screen.
async function layout(page) {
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
async function assertFits(page, what) {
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

function overlaps(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

describe('the picture on the page', () => {
  const suite = browserAndServer();

  test('fills the space below the controls and follows the window', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=7`);
    await programReady(page);
    assert.equal(await page.$eval('#screen', (c) => getComputedStyle(c).imageRendering), 'pixelated');
    for (const [width, height] of [[1280, 900], [1920, 1080], [700, 600], [2000, 1500], [500, 900],
                                   [1280, 900]]) {
      await page.setViewportSize({width, height});
      const canvas = await assertFits(page, `${width} x ${height}`);
      const {controlsHeight} = await layout(page);
      console.log(`# ${width} x ${height}: canvas shown ${canvas.width} x ${canvas.height}, ` +
                  `controls ${controlsHeight} high`);
      if (width === 1920) {
        assert.ok(controlsHeight <= 120, `controls ${controlsHeight} px high`);
        assert.deepEqual([canvas.width, canvas.height], [1280, 960]);
      }
    }
    assert.deepEqual(await page.$eval('#screen', (c) => [c.width, c.height]), [640, 480]);
    assert.deepEqual(problems, []);
    await page.close();
  });

  // The box that ends a run sits beside or below the picture where there
  // is room for it, else over its foot; the picture neither moves nor
  // shrinks for it. The share box opens over the stage, moving nothing.
  for (const [name, context, room] of [
    ['in a 1280 x 900 window', {viewport: {width: 1280, height: 900}}, false],
    ['in a 1920 x 1080 window', {viewport: {width: 1920, height: 1080}}, true],
    ['on a phone', kPhone, true]]) {
    test(`${name} the end-of-run box moves nothing${room ? ' and leaves the picture whole' : ''}`, async () => {
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=2024&frames=1500&fps=60`,
                                              {context});
      await programReady(page);
      const running = await assertFits(page, name);
      await runEnded(page);
      await page.waitForSelector('#report', {state: 'visible'});
      const ended = await layout(page);
      assert.deepEqual(ended.canvas, running, 'the picture stays where it was');
      if (room) assert.ok(!overlaps(ended.canvas, ended.report), JSON.stringify(ended));
      assert.ok(ended.report.left >= 0 && ended.report.top >= 0 &&
                ended.report.right <= ended.window[0] && ended.report.bottom <= ended.window[1],
                `the box within the window: ${JSON.stringify(ended.report)}`);
      assert.ok(ended.scrollWidth <= ended.clientWidth, 'no horizontal scroll');
      assert.equal(firstDifference(await canvasPixels(page),
                                   await nativeScreen(['--seed', '2024', '--frames', '1500'])), null);
      await page.click('#share');
      await page.waitForSelector('#share-box', {state: 'visible'});
      assert.deepEqual((await layout(page)).canvas, ended.canvas, 'the share box moves nothing');
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  // Where a whole number of device pixels a screen pixel is at least 90%
  // of the width, a phone shows that; else the width of the screen.
  for (const [name, context, wanted] of [
    ['a phone of 360 CSS px at 1.9 device pixels each', {...kPhone, viewport: {width: 360, height: 740},
                                                         deviceScaleFactor: 1.9}, 640 / 1.9],
    ['a Pixel 5, 393 CSS px at 2.75', kPhone, 393]]) {
    test(`${name} shows the picture ${wanted.toFixed(1)} CSS px wide`, async () => {
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=7`, {context});
      await programReady(page);
      const canvas = await assertFits(page, name);
      assert.ok(Math.abs(canvas.width - wanted) <= 1 / 32, `${canvas.width} for ${wanted}`);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  // What reaches the screen, not only the canvas's buffer: every pixel of
  // the native screen a sharp 2 x 2 square of the same colour.
  test('at 1920 x 1080 a screenshot shows the native screen at twice its size', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=7&frames=693&fps=0`,
                                            {context: {viewport: {width: 1920, height: 1080}}});
    await runEnded(page);
    const {canvas} = await layout(page);
    const shot = PNG.sync.read(await page.screenshot(
        {clip: {x: canvas.x, y: canvas.y, width: canvas.width, height: canvas.height}}));
    assert.deepEqual([shot.width, shot.height], [1280, 960]);
    const native = await nativeScreen(['--seed', '7', '--frames', '693']);
    const halved = Buffer.alloc(native.length);
    let uneven = 0;
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) {
        const at = (dx, dy) => shot.data.readUInt32BE(((2 * y + dy) * shot.width + 2 * x + dx) * 4);
        if (at(0, 0) !== at(1, 0) || at(0, 0) !== at(0, 1) || at(0, 0) !== at(1, 1)) ++uneven;
        halved.writeUInt32BE(at(0, 0), (y * 640 + x) * 4);
      }
    }
    assert.equal(uneven, 0, 'squares of one colour');
    assert.equal(firstDifference(halved, native), null);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('full screen by button and Alt+Enter; Esc leaves it, and outside it ends the run', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=11`,
                                            {context: {viewport: {width: 1280, height: 900}}});
    await programReady(page);
    const fullScreen = (on) => page.waitForFunction(
        (wanted) => (document.fullscreenElement === document.documentElement) === wanted, on);
    for (const [enter, leave] of [['button', 'Escape'], ['Alt+Enter', 'Alt+Enter'],
                                  ['Alt+Enter', 'Escape']]) {
      if (enter === 'button') await page.click('#full-screen');
      else await page.keyboard.press(enter);
      await fullScreen(true);
      // The stage covers the window, the controls folded away over it but
      // for the button that brings them back.
      await page.waitForFunction(() => {
        const stage = document.getElementById('stage');
        const {top, left, width, height} = stage.getBoundingClientRect();
        return top === 0 && left === 0 && width === innerWidth && height === innerHeight &&
            stage.contains(document.elementFromPoint(5, 5));
      });
      assert.ok(await page.isHidden('button[data-key="27"]'), 'the controls folded away');
      assert.ok(await page.isVisible('#fold'));
      await assertFits(page, `full screen by ${enter}`);
      await page.keyboard.press(leave);
      await fullScreen(false);
      await assertFits(page, `after ${leave}`);
      await page.waitForSelector('button[data-key="27"]', {state: 'visible'});
      assert.equal(await page.evaluate(() => particles._particles_running()), 1, `${leave} left full screen`);
    }
    assert.deepEqual(await keysRead(page), [], 'no key reached the program');
    await page.keyboard.press('Escape');
    await runEnded(page);
    assert.deepEqual((await keysRead(page)).map(([, code]) => code), [27]);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('in full screen the pointer hides after two idle seconds and shows when moved', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=12`);
    await programReady(page);
    const cursor = () => page.$eval('#screen', (c) => getComputedStyle(c).cursor);
    await page.mouse.move(300, 300);
    assert.notEqual(await cursor(), 'none', 'shown outside full screen');
    await page.click('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    for (const [x, y] of [[400, 400], [420, 380]]) {
      await page.mouse.move(x, y);
      const moved = Date.now();
      assert.notEqual(await cursor(), 'none', 'shown right after a move');
      await page.waitForFunction(() => getComputedStyle(document.getElementById('screen')).cursor === 'none');
      assert.ok(Date.now() - moved >= 2000, `hidden after ${Date.now() - moved} ms`);
    }
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('screen')).cursor !== 'none');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('on a phone: the width, no horizontal scroll, 44 px targets, taps as keys', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=3&fps=240`, {context: kPhone});
    await programReady(page);
    const shown = await layout(page);
    console.log(`# phone ${kPhone.viewport.width} x ${kPhone.viewport.height}: canvas shown ` +
                `${shown.canvas.width} x ${shown.canvas.height}`);
    assert.ok(shown.scrollWidth <= shown.clientWidth, `scroll width ${shown.scrollWidth}`);
    assertNear([shown.canvas.left, shown.canvas.width], [0, kPhone.viewport.width], 'spans the width');
    await assertFits(page, 'phone');
    // Turned on its side, and back.
    for (const [width, height] of [[kPhone.viewport.height, kPhone.viewport.width],
                                   [kPhone.viewport.width, kPhone.viewport.height]]) {
      await page.setViewportSize({width, height});
      const {scrollWidth, clientWidth} = await layout(page);
      await assertFits(page, `phone at ${width} x ${height}`);
      assert.ok(scrollWidth <= clientWidth, `scroll width ${scrollWidth} at ${width} x ${height}`);
    }
    const small = await page.$$eval('button, select', (controls) => controls
        .filter((c) => c.checkVisibility())
        .map((c) => [c.textContent.trim().split('\n')[0], c.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44)
        .map(([name, r]) => `${name} ${r.width} x ${r.height}`));
    assert.deepEqual(small, [], 'touch targets of 44 x 44 or more');

    let frame = 20;
    for (const key of [115, 102, 117, 97, 27]) {
      await frameReached(page, frame);
      await page.tap(`button[data-key="${key}"]`);
      frame += 15;
    }
    await runEnded(page);
    const keys = await keysRead(page);
    assert.deepEqual(keys.map(([, code]) => code), [115, 102, 117, 97, 27]);
    assert.equal(await page.evaluate(() => particles._particles_switches()), 0);
    const expected = await nativeScreen(['--seed', '3', '--keys', keyList(keys)]);
    assert.equal(firstDifference(await canvasPixels(page), expected), null);
    assert.deepEqual(problems, []);
    await page.close();
  });
  // Phones as playwright describes them, held either way: at least one
  // device pixel per screen pixel, the picture centred and whole; the
  // controls fold away and come back by a tap on the picture or their
  // button; in full screen a tap brings back the toggles and End run.
  for (const name of ['Pixel 5', 'Pixel 5 landscape', 'iPhone 13', 'iPhone 13 landscape']) {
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
  for (const name of ['Pixel 5', 'Pixel 5 landscape', 'iPhone 13', 'iPhone 13 landscape']) {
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
