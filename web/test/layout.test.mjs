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
import {assertFits, assertNear, layout, overlaps} from './layout-support.mjs';

const kPhone = devices['Pixel 5'];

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
});
