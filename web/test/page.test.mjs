// The page in a real browser: it loads cleanly, its canvas shows exactly
// the native program's screens, its keys, buttons, pace and share link
// behave as the program's command line and keyboard do.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {
  canvasPixels, firstDifference, frameReached, kHeight, kWidth, launchBrowser, nativeScreen,
  openPage, programReady, runEnded, servePage, text,
} from './harness.mjs';

const kFpsLine = /^FPS: \d+\n$/;

// Items of a --keys list as [frame, code].
function keyItems(list) {
  return list.split(',').map((item) => {
    const [frame, name] = item.split(':');
    const code = name === 'Esc' ? 27 : name.startsWith('#') ? Number(name.slice(1)) : name.charCodeAt(0);
    return [Number(frame), code];
  });
}

describe('the web page', () => {
  let browser;
  let served;
  before(async () => {
    browser = await launchBrowser();
    served = await servePage();
  });
  after(async () => {
    await browser?.close();
    served?.server.close();
  });

  test('loads without console errors and scales the canvas by whole factors', async () => {
    const {page, problems} = await openPage(browser, `${served.url}?seed=7`);
    await programReady(page);
    await frameReached(page, 30);
    const pixels = await canvasPixels(page);
    assert.ok(pixels.includes(Buffer.from([255, 255, 255, 255])), 'white snow on the canvas');
    assert.equal(await page.$eval('#screen', (c) => getComputedStyle(c).imageRendering), 'pixelated');
    for (const [width, height, factor] of [[700, 600, 1], [1300, 1050, 2], [2000, 1500, 3]]) {
      await page.setViewportSize({width, height});
      const wanted = [kWidth * factor, kHeight * factor];
      await page.waitForFunction(([w, h]) => {
        const c = document.getElementById('screen');
        return c.clientWidth === w && c.clientHeight === h;
      }, wanted, {timeout: 5000}).catch(() => {});
      const size = await page.$eval('#screen', (c) => [c.clientWidth, c.clientHeight]);
      assert.deepEqual(size, wanted, `in a ${width} x ${height} window`);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  // Each run stops after its frame limit; the canvas then holds the same
  // screen as the native headless program run with the same options.
  const kRuns = [
    {seed: 1, frames: 1, fps: 0},
    {seed: 2024, frames: 1500, fps: 0},
    {seed: 4294967295, frames: 45},  // at the page's own pace
    {seed: 9, frames: 800, fps: 0, keys: '100:s,200:f,300:u,400:a,500:s,600:#0,601:#97,700:F'},
  ];
  for (const {seed, frames, fps, keys} of kRuns) {
    test(`seed ${seed}, ${frames} frames${keys ? ', keys ' + keys : ''}: the native screen`, async () => {
      const query = new URLSearchParams({seed, frames});
      if (fps !== undefined) query.set('fps', fps);
      if (keys) query.set('keys', keys);
      const {page, problems} = await openPage(browser, `${served.url}?${query}`);
      await runEnded(page);
      assert.equal(await page.evaluate(() => particles._particles_frame()), frames);
      assert.match(await text(page, '#console'), kFpsLine);
      assert.ok(await page.isVisible('#report'));
      const options = ['--seed', String(seed), '--frames', String(frames)];
      if (keys) options.push('--keys', keys);
      assert.equal(firstDifference(await canvasPixels(page), await nativeScreen(options)), null);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('typed keys and the buttons toggle as the native program does; Esc ends the run', async () => {
    const {page, problems} = await openPage(browser, `${served.url}?seed=3&fps=240`);
    await programReady(page);
    let frame = 20;
    for (const act of [
      () => page.keyboard.press('s'),
      () => page.click('button[data-key="102"]'),  // Fireworks
      () => page.keyboard.press('u'),
      () => page.click('button[data-key="97"]'),  // Swirl
      () => page.keyboard.press('S'),  // upper case: nothing
      () => page.keyboard.press('ArrowUp'),  // 0 and 72: nothing
    ]) {
      await frameReached(page, frame);
      await act();
      frame += 15;
    }
    await frameReached(page, frame);
    assert.equal(await page.evaluate(() => particles._particles_switches()), 0, 'all four off');
    // The buttons show the switches a moment later.
    await page.waitForFunction(() => [...document.querySelectorAll('button[data-switch]')]
        .every((b) => b.getAttribute('aria-pressed') === 'false'));
    await page.keyboard.press('Escape');
    await runEnded(page);
    assert.match(await text(page, '#console'), kFpsLine);

    const keys = await page.evaluate(() => particles.UTF8ToString(particles._particles_keys_read()));
    const items = keyItems(keys);
    assert.deepEqual(items.map(([, code]) => code), [115, 102, 117, 97, 83, 0, 72, 27]);
    assert.ok(items.every(([f], i) => i === 0 || f > items[i - 1][0]), `one key a frame: ${keys}`);
    assert.equal(items.at(-1)[0], await page.evaluate(() => particles._particles_frame()));
    const expected = await nativeScreen(['--seed', '3', '--keys', keys]);
    assert.equal(firstDifference(await canvasPixels(page), expected), null);

    await page.click('#new-run');
    await page.waitForFunction(() => particles._particles_running() === 1);
    assert.ok(await page.isHidden('#report'));
    assert.ok(await page.evaluate(() => particles._particles_frame()) < items.at(-1)[0]);
    assert.equal(await page.evaluate(() => particles._particles_switches()), 15, 'all on again');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a shared link replays the run to the same screen', async () => {
    // No seed given: the link carries the one taken from the time of day.
    const {page, problems} = await openPage(browser, `${served.url}?fps=0`);
    await programReady(page);
    for (const [frame, key] of [[400, 'f'], [900, ' '], [1300, '#'], [1700, 'a'], [2600, 'Escape']]) {
      await frameReached(page, frame);
      await page.keyboard.press(key === ' ' ? 'Space' : key);
    }
    await runEnded(page);
    await page.click('#share');
    const link = new URL(await page.$eval('#share-link', (a) => a.href));
    assert.deepEqual([...link.searchParams.keys()], ['seed', 'keys', 'fps']);
    assert.equal(Number(link.searchParams.get('seed')),
                 await page.evaluate(() => particles._particles_seed() >>> 0));
    assert.equal(link.searchParams.get('fps'), '0');
    const codes = keyItems(link.searchParams.get('keys')).map(([, code]) => code);
    assert.deepEqual(codes, [102, 32, 35, 97, 27]);
    assert.match(link.search, /keys=\d+:f,\d+:%2332,\d+:%2335,\d+:a,\d+:Esc/);

    const replay = await openPage(browser, link.href);
    await runEnded(replay.page);
    assert.equal(await replay.page.evaluate(() => particles._particles_frame()),
                 await page.evaluate(() => particles._particles_frame()));
    assert.equal(firstDifference(await canvasPixels(replay.page), await canvasPixels(page)), null);
    assert.deepEqual([...problems, ...replay.problems], []);
    await replay.page.close();
    await page.close();
  });

  const kBadAddresses = [
    ['?seed=abc', /--seed: expected a whole number/],
    ['?frames=0', /--frames: expected a whole number from 1/],
    ['?fps=-5', /--fps: expected a whole number/],
    ['?keys=5', /--keys: bad item '5'/],
    ['?colour=3', /unknown parameter 'colour'/],
  ];
  for (const [query, message] of kBadAddresses) {
    test(`the address ${query} shows its error`, async () => {
      const {page, problems} = await openPage(browser, `${served.url}${query}`);
      await page.waitForSelector('#error', {state: 'visible'});
      assert.match(await text(page, '#error'), message);
      assert.equal(await page.evaluate(() => window.particles?._particles_running() ?? 0), 0);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  // With the page's clock under the test's control: frames follow the pace
  // by elapsed time, and a long gap (a hidden tab) is not made up.
  test('paced runs keep their pace and do not catch up after a gap', async () => {
    const {page, problems} = await openPage(browser, `${served.url}?seed=5&fps=30`, {
      beforeLoad: (p) => p.clock.install({time: 0}),
    });
    await programReady(page);
    await page.clock.pauseAt(10000);
    const framesOver = async (milliseconds, jump = 0) => {
      const before = await page.evaluate(() => particles._particles_frame());
      if (jump > 0) await page.clock.fastForward(jump);
      await page.clock.runFor(milliseconds);
      return (await page.evaluate(() => particles._particles_frame())) - before;
    };
    const near = (actual, wanted) => assert.ok(Math.abs(actual - wanted) <= 1, `${actual} for ${wanted}`);
    near(await framesOver(2000), 60);
    await page.selectOption('#pace', '10');
    near(await framesOver(3000), 30);
    // A minute away, then a tenth of a second back: at most a tenth of a
    // second is made up, one frame at this pace, and one for the time back.
    const afterGap = await framesOver(100, 60000);
    assert.ok(afterGap <= 3, `${afterGap} frames over a minute away and 100 ms back`);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
