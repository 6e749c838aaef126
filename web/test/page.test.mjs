// The page in a real browser: it loads cleanly, its canvas shows exactly
// the native program's screens, its keys, buttons, pace and share link
// behave as the program's command line and keyboard do.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {
  browserAndServer, canvasPixels, firstDifference, frameReached, keyItems, nativeGif, nativeOptionsForLink,
  nativeScreen, openPage, programReady, runEnded, savedGif, text,
} from './harness.mjs';

const kFpsLine = /^FPS: \d+\n$/;

describe('the web page', () => {
  const suite = browserAndServer();

  test('loads without console errors, snow on its 640 x 480 canvas', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=7`);
    await programReady(page);
    await frameReached(page, 30);
    const pixels = await canvasPixels(page);
    assert.ok(pixels.includes(Buffer.from([255, 255, 255, 255])), 'white snow on the canvas');
    assert.deepEqual(await page.$eval('#screen', (c) => [c.width, c.height]), [640, 480]);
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
    // Effects that start off, one switched on later.
    {seed: 12, frames: 300, fps: 0, keys: '150:f', effects: 'su'},
    {seed: 13, frames: 200, fps: 0, effects: 'none', keys: '50:a'},
  ];
  for (const {seed, frames, fps, keys, effects} of kRuns) {
    test(`seed ${seed}, ${frames} frames${keys ? ', keys ' + keys : ''}: the native screen`, async () => {
      const query = new URLSearchParams({seed, frames});
      if (fps !== undefined) query.set('fps', fps);
      if (keys) query.set('keys', keys);
      if (effects) query.set('effects', effects);
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?${query}`);
      await runEnded(page);
      assert.equal(await page.evaluate(() => particles._particles_frame()), frames);
      assert.match(await text(page, '#console'), kFpsLine);
      assert.ok(await page.isVisible('#report'));
      const options = ['--seed', String(seed), '--frames', String(frames)];
      if (keys) options.push('--keys', keys);
      if (effects) options.push('--effects', effects);
      assert.equal(firstDifference(await canvasPixels(page), await nativeScreen(options)), null);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('typed keys and the buttons toggle as the native program does; Esc ends the run', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=3&fps=240`);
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

    // Replay: the same seed and keys, to the same screen.
    await page.click('#replay');
    await runEnded(page);
    assert.equal(await page.evaluate(() => particles._particles_seed() >>> 0), 3);
    assert.equal(await page.evaluate(() => particles.UTF8ToString(particles._particles_keys_read())), keys);
    assert.equal(firstDifference(await canvasPixels(page), expected), null);

    // New run: a fresh seed, all effects on, none of the old keys.
    await page.click('#new-run');
    await page.waitForFunction(() => particles._particles_running() === 1);
    assert.ok(await page.isHidden('#report'));
    assert.notEqual(await page.evaluate(() => particles._particles_seed() >>> 0), 3);
    await frameReached(page, items.at(-1)[0] + 5);
    assert.equal(await page.evaluate(() => particles._particles_switches()), 15, 'all on again');
    assert.equal(await page.evaluate(() => particles.UTF8ToString(particles._particles_keys_read())), '');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a shared link replays the run to the same screen', async () => {
    // No seed given: the link carries the one taken from the time of day.
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?fps=0`);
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

    const replay = await openPage(suite.browser, link.href);
    await runEnded(replay.page);
    assert.equal(await replay.page.evaluate(() => particles._particles_frame()),
                 await page.evaluate(() => particles._particles_frame()));
    assert.equal(firstDifference(await canvasPixels(replay.page), await canvasPixels(page)), null);
    assert.deepEqual([...problems, ...replay.problems], []);
    await replay.page.close();
    await page.close();
  });

  test('a shared link keeps the effects the run started with', async () => {
    const {page, problems} = await openPage(suite.browser,
        `${suite.served.url}?seed=5&fps=0&effects=sua`);
    await programReady(page);
    await frameReached(page, 200);
    await page.keyboard.press('Escape');
    await runEnded(page);
    await page.click('#share');
    const link = new URL(await page.$eval('#share-link', (a) => a.href));
    assert.equal(link.searchParams.get('effects'), 'sua');
    const replay = await openPage(suite.browser, link.href);
    await runEnded(replay.page);
    assert.equal(firstDifference(await canvasPixels(replay.page), await canvasPixels(page)), null);
    assert.deepEqual([...problems, ...replay.problems], []);
    await replay.page.close();
    await page.close();
  });

  const kBadAddresses = [
    ['?seed=abc', /^the address's seed= is wrong: expected a whole number from 0 .*, got 'abc'$/],
    ['?frames=0', /^the address's frames= is wrong: expected a whole number from 1 .*, got '0'$/],
    ['?fps=-5', /^the address's fps= is wrong: expected 0 \(no pace\) or a whole number .*, got '-5'$/],
    ['?fps=abc', /^the address's fps= is wrong: expected 0 \(no pace\) or a whole number .*, got 'abc'$/],
    ['?fps=0x10', /^the address's fps= is wrong: expected 0 \(no pace\) or a whole number .*, got '0x10'$/],
    ['?fps=1000001', /^the address's fps= is wrong: expected 0 \(no pace\) or a whole number .*, got '1000001'$/],
    ['?fps=99999999999999999999999', /^the address's fps= is wrong: expected .*, got '99999999999999999999999'$/],
    ['?seed=1&keys=%00', /^the address's keys= is wrong: it holds the control character %00, got '\\u0000'$/],
    ['?seed=1&frames=9#keys=5', /^the address's keys= is wrong: bad item '5': expected FRAME:KEY/],
    ['?seed=1&keys=5', /^the address's keys= is wrong: bad item '5': expected FRAME:KEY/],
    ['?colour=3', /^the address's colour= is not one the page takes: it takes seed=, fps=, frames=, keys=, effects=$/],
  ];
  for (const [query, message] of kBadAddresses) {
    test(`the address ${query} says what is wrong in its own terms`, async () => {
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}${query}`);
      await page.waitForSelector('#error', {state: 'visible'});
      const said = await text(page, '#error-text');
      assert.match(said, message);
      assert.doesNotMatch(said, /--/, 'no command-line spelling');
      assert.equal(await page.evaluate(() => window.particles?._particles_running() ?? 0), 0);
      // Nothing to act on: no pace of its own in the list, the run's
      // controls disabled, and no link to share.
      assert.deepEqual(await page.$$eval('#pace option', (options) => options.map((o) => o.value)),
                       ['0', '10', '30', '60', '120', '240', '1000']);
      await page.waitForFunction(() => [...document.querySelectorAll(
          '#controls button:not(#full-screen), #controls select')].every((c) => c.disabled));
      await page.keyboard.press('g');
      assert.ok(await page.isHidden('#share-box') && await page.isHidden('#gif-box'));
      // The way out: a plain run, which starts.
      await page.click('#plain-run');
      await page.waitForURL((url) => url.search === '');
      await programReady(page);
      assert.equal(await page.evaluate(() => particles._particles_running()), 1);
      assert.ok(await page.isHidden('#error'));
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  // New run and Replay put the run that starts into the address, which a
  // reload then starts again.
  test('after New run and Replay the address names the run', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=5&frames=300&fps=0&keys=20:f`);
    await runEnded(page);
    await page.click('#new-run');
    await programReady(page);
    const seed = await page.evaluate(() => particles._particles_seed() >>> 0);
    assert.notEqual(seed, 5);
    assert.equal(new URL(page.url()).search, `?seed=${seed}&frames=300&fps=0`);
    await runEnded(page);
    const ended = await page.evaluate(() => particles._particles_frame());
    await page.click('#replay');
    assert.equal(new URL(page.url()).search, `?seed=${seed}&frames=300&fps=0`);
    await page.reload();
    await runEnded(page);
    assert.equal(await page.evaluate(() => particles._particles_seed() >>> 0), seed);
    assert.equal(await page.evaluate(() => particles._particles_frame()), ended);
    assert.deepEqual(problems, []);
    await page.close();
  });

  // A long run's link keeps its keys in the fragment, which no server sees;
  // the link replays the run as a short one does.
  test('a long run shares its keys in the fragment and replays from it', async () => {
    const keys = Array.from({length: 400}, (_, i) => `${i + 1}:${'sfua'[i % 4]}`).join(',');
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=6&frames=500&fps=0&keys=${keys}`);
    await runEnded(page);
    await page.click('#share');
    const link = new URL(await page.$eval('#share-link', (a) => a.href));
    assert.equal(link.search, '?seed=6&frames=500&fps=0');
    assert.equal(link.hash, `#keys=${keys}`);
    const replay = await openPage(suite.browser, link.href);
    await runEnded(replay.page);
    assert.equal(firstDifference(await canvasPixels(replay.page), await canvasPixels(page)), null);
    assert.deepEqual([...problems, ...replay.problems], []);
    await replay.page.close();
    await page.close();
  });

  // Frame counts past 2^53, which a JavaScript number would round, go
  // through the page exactly: the share link names the same run.
  for (const frames of ['9223372036854775807', '9007199254740993']) {
    test(`frames=${frames} is carried exactly into the share link`, async () => {
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=8&frames=${frames}&fps=0`);
      await programReady(page);
      await frameReached(page, 10);
      await page.keyboard.press('Escape');
      await runEnded(page);
      await page.click('#share');
      const link = new URL(await page.$eval('#share-link', (a) => a.href));
      assert.equal(link.searchParams.get('frames'), frames);
      const replay = await openPage(suite.browser, link.href);
      await runEnded(replay.page);
      assert.ok(await replay.page.isHidden('#error'));
      assert.equal(firstDifference(await canvasPixels(replay.page), await canvasPixels(page)), null);
      assert.deepEqual([...problems, ...replay.problems], []);
      await replay.page.close();
      await page.close();
    });
  }

  // Numbers as the command line reads them: digits of any length.
  for (const [fps, pace] of [['00000001', 1], ['0000', 0], ['0001000000', 1000000]]) {
    test(`fps=${fps} is taken as the command line takes it, pace ${pace}`, async () => {
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=1&frames=3&fps=${fps}`);
      await runEnded(page, 120000);
      assert.equal(await page.evaluate(() => particles._particles_pace()), pace);
      assert.equal(await page.$eval('#pace', (s) => s.value), String(pace));
      assert.ok(await page.isHidden('#error'));
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  // One limit of keys for taking, saving, replaying and sharing a run.
  test('a link of the most keys the page takes can be saved, replayed and shared; one more is refused', async () => {
    const most = 10000;
    const keys = (count) => Array.from({length: count}, (_, i) => `${i + 1}:${'sfua'[i % 4]}`).join(',');
    const {page, problems} = await openPage(suite.browser,
        `${suite.served.url}?seed=6&frames=${most + 5}&fps=0#keys=${keys(most)}`);
    await runEnded(page, 120000);
    await page.click('#share');
    const link = new URL(await page.$eval('#share-link', (a) => a.href));
    assert.equal(new URLSearchParams(link.hash.slice(1)).get('keys'), keys(most));
    const saved = await savedGif(page, () => page.click('#save-gif'));
    assert.ok(saved.bytes.equals(await nativeGif(nativeOptionsForLink(link.href))), 'the GIF');
    await page.click('#replay');
    await runEnded(page, 120000);
    assert.equal(await page.evaluate(() => particles.UTF8ToString(particles._particles_keys_read())), keys(most));
    assert.ok(await page.isHidden('#error'));

    const over = await openPage(suite.browser, `${suite.served.url}?seed=6#keys=${keys(most + 1)}`);
    await over.page.waitForSelector('#error', {state: 'visible'});
    assert.match(await text(over.page, '#error-text'),
                 /^the address's keys= is wrong: expected at most 10000 keys, the most a run on the page can save, replay and share, got 10001$/);
    assert.deepEqual([...problems, ...over.problems], []);
    await over.page.close();
    await page.close();
  });

  // With the page's clock under the test's control: frames follow the pace
  // by elapsed time, and a long gap (a hidden tab) is not made up.
  test('paced runs keep their pace and do not catch up after a gap', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=5&fps=30`, {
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
