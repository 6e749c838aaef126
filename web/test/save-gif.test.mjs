// Save GIF: the file the page makes is, byte for byte, the one the native
// program records for the run the page's share link names; its progress
// shows, Cancel leaves nothing behind, and the animation keeps its pace
// while the worker encodes.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {
  browserAndServer, frameReached, keysRead, nativeGif, nativeOptionsForLink, openPage, programReady,
  runEnded, savedGif, shareLink,
} from './harness.mjs';

const kSaveButton = '#save-gif';

async function assertSameAsNative(page, saved) {
  const link = await shareLink(page);
  const native = await nativeGif(nativeOptionsForLink(link));
  assert.equal(saved.bytes.length, native.length, `the size of the file for ${link}`);
  assert.ok(saved.bytes.equals(native), `the bytes of the file for ${link}`);
}

async function workers(page) {
  return page.workers().length;
}

async function waitFor(condition, what, timeout = 60000) {
  for (const start = Date.now(); !(await condition());) {
    if (Date.now() - start > timeout) assert.fail(`waited ${timeout} ms for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

describe('Save GIF', () => {
  const suite = browserAndServer();

  test('its button is labelled Save GIF with its key beside it', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=7`);
    await programReady(page);
    assert.equal(await page.$eval(kSaveButton, (b) => b.firstChild.textContent.trim()), 'Save GIF');
    assert.equal(await page.$eval(kSaveButton, (b) => b.querySelector('kbd').textContent), 'g');
    assert.deepEqual(problems, []);
    await page.close();
  });

  // Runs given in the address, one of them at a pace of its own, which
  // sets the delays of the file, one with effects that start off.
  for (const query of ['seed=2024&frames=1500&fps=0&keys=100:f,300:u,700:%2335',
                       'seed=99&frames=240&fps=120&keys=50:a',
                       // Effects that start off, one switched on later.
                       'seed=5&frames=300&fps=0&keys=100:f&effects=su']) {
    test(`a run given in the address (${query}) saves the native file`, async () => {
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?${query}`);
      await runEnded(page);
      const saved = await savedGif(page, () => page.click(kSaveButton));
      const params = new URLSearchParams(query);
      assert.equal(saved.name, `particles-seed-${params.get('seed')}-frames-${params.get('frames')}.gif`);
      await assertSameAsNative(page, saved);
      await waitFor(async () => (await workers(page)) === 0, 'the worker to go');
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('a live run with keys typed and Esc, saved by its key, saves the native file', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=31&fps=240`);
    await programReady(page);
    for (const [frame, key] of [[40, 'f'], [90, 'u'], [150, 'a'], [210, 'Escape']]) {
      await frameReached(page, frame);
      await page.keyboard.press(key);
    }
    await runEnded(page);
    const frames = await page.evaluate(() => particles._particles_frame());
    const saved = await savedGif(page, () => page.keyboard.press('g'));
    assert.equal(saved.name, `particles-seed-31-frames-${frames}.gif`);
    assert.deepEqual((await keysRead(page)).map(([, code]) => code), [102, 117, 97, 27],
                     'the page takes g itself');
    await assertSameAsNative(page, saved);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('during a run it saves the frames so far', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=12&fps=240`);
    await programReady(page);
    await frameReached(page, 60);
    await page.keyboard.press('s');
    await frameReached(page, 120);
    const saved = await savedGif(page, () => page.click(kSaveButton));
    const frames = Number(/-frames-(\d+)\.gif$/.exec(saved.name)[1]);
    assert.ok(frames >= 120, saved.name);
    const keys = (await keysRead(page)).filter(([frame]) => frame <= frames);
    const native = await nativeGif(['--seed', '12', '--frames', String(frames), '--fps', '240',
                                    '--keys', keys.map(([f, c]) => `${f}:#${c}`).join(',')]);
    assert.ok(saved.bytes.equals(native), 'the bytes of the file');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('shows its progress; Cancel leaves no download and no worker behind', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=4&frames=20000&fps=0`);
    await runEnded(page, 120000);
    let downloads = 0;
    page.on('download', () => ++downloads);
    await page.click(kSaveButton);
    const value = () => page.$eval('#gif-progress', (p) => p.value);
    await waitFor(async () => (await value()) > 0, 'progress');
    const first = await value();
    await waitFor(async () => (await value()) > first, 'more progress');
    assert.ok((await value()) < 20000, 'still encoding');
    assert.equal(await workers(page), 1);
    await page.click('#gif-cancel');
    await waitFor(async () => (await workers(page)) === 0, 'the worker to go');
    assert.ok(await page.isHidden('#gif-box'));
    // A save after it downloads once: the file of the cancelled one never came.
    const saved = await savedGif(page, () => page.click(kSaveButton));
    assert.equal(saved.name, 'particles-seed-4-frames-20000.gif');
    assert.equal(downloads, 1);
    // Larger than all the memory the worker's module has: it came in pieces.
    assert.ok(saved.bytes.length > 16 * 1024 * 1024, `${saved.bytes.length} bytes`);
    assert.ok(saved.bytes.equals(await nativeGif(['--seed', '4', '--frames', '20000'])));
    assert.deepEqual(problems, []);
    await page.close();
  });

  // Frames drawn a second over a window of several seconds, while the
  // worker encodes a long run: within 5% of the pace.
  test('the animation keeps its pace while the GIF is encoded', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=8&frames=60000&fps=0`);
    await runEnded(page, 180000);
    await page.click(kSaveButton);
    await page.waitForSelector('#gif-progress', {state: 'visible'});
    await page.click('#new-run');
    await page.selectOption('#pace', '60');
    await programReady(page);
    await frameReached(page, 30);
    const sample = () => page.evaluate(() => ({
      time: performance.now(), frame: particles._particles_frame(),
      pictures: particles._particles_browser_frames(),
      progress: document.getElementById('gif-progress').value,
    }));
    const start = await sample();
    await page.waitForFunction((t) => performance.now() - t >= 5000, start.time, {polling: 100});
    const end = await sample();
    const seconds = (end.time - start.time) / 1000;
    const rate = (end.frame - start.frame) / seconds;
    console.log(`# ${rate.toFixed(1)} frames/s, ${((end.pictures - start.pictures) / seconds).toFixed(1)} ` +
                `pictures/s over ${seconds.toFixed(1)} s while encoding ` +
                `(frame ${start.progress} to ${end.progress} of 60000)`);
    assert.ok(end.progress < 60000 && end.progress > start.progress, 'the worker encoded throughout');
    assert.ok(Math.abs(rate - 60) <= 3, `${rate} frames/s at a pace of 60`);
    await page.click('#gif-cancel');
    assert.deepEqual(problems, []);
    await page.close();
  });

  // The Web Share API as a phone's browser has it, stood in for by the test.
  test('where the browser shares files, Share hands on the saved file', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=21&frames=200&fps=0`, {
      beforeLoad: (p) => p.addInitScript(() => {
        navigator.canShare = (data) => Array.isArray(data?.files) && data.files.length > 0;
        navigator.share = async (data) => {
          window.sharedFiles = await Promise.all(data.files.map(async (file) =>
            [file.name, file.type, new Uint8Array(await file.arrayBuffer()).length]));
        };
      }),
    });
    await runEnded(page);
    const saved = await savedGif(page, () => page.click(kSaveButton));
    await page.click('#gif-share');
    await page.waitForFunction(() => window.sharedFiles !== undefined);
    assert.deepEqual(await page.evaluate(() => window.sharedFiles),
                     [['particles-seed-21-frames-200.gif', 'image/gif', saved.bytes.length]]);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('without file sharing there is no Share beside the download', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=21&frames=50&fps=0`);
    await runEnded(page);
    await savedGif(page, () => page.click(kSaveButton));
    assert.ok(await page.isVisible('#gif-download'));
    assert.ok(await page.isHidden('#gif-share'));
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a run longer than the page saves gets the command that records it', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=3&fps=0`);
    await programReady(page);
    // The run's frame count as the page reads it, past the limit.
    await page.evaluate(() => {
      const real = particles._particles_frame;
      particles._particles_frame = () => 1000000 + real();
    });
    await page.click(kSaveButton);
    const said = await page.textContent('#gif-message');
    assert.match(said, /more than the 1000000 the page saves as a GIF/);
    const command = await page.textContent('#gif-command');
    assert.match(command, /^particles --display headless --seed \d+ --frames 10\d{5} .*--record particles-seed-\d+-frames-10\d{5}\.gif$/);
    assert.equal(await workers(page), 0);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
