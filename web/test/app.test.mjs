// The page as an app: its manifest and icons, its service worker (offline
// reload, a new version for new files), the screen kept awake while a run
// goes on, and the share link's confirmation.
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {describe, test} from 'node:test';

import {PNG} from 'pngjs';

import {workerSource} from '../make-worker.mjs';
import {startServer} from '../serve.mjs';
import {
  browserAndServer, canvasPixels, distFolder, firstDifference, nativeGif, nativeScreen, openPage,
  programReady, runEnded, savedGif,
} from './harness.mjs';

const kWorkerSource = new URL('../worker.js', import.meta.url);

// The standard 16 colours, as RGBA words.
const kPalette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
    .map((rgb) => ((rgb << 8) | 0xFF) >>> 0);

describe('the page as an app', () => {
  const suite = browserAndServer();

  test('its manifest names it, runs it full screen, dark, with icons of its own picture', async () => {
    const {page, problems} = await openPage(suite.browser, suite.served.url);
    const href = await page.$eval('link[rel="manifest"]', (link) => link.href);
    const manifest = await (await fetch(href)).json();
    assert.equal(manifest.name, 'Particles');
    assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
    assert.equal(manifest.theme_color, '#000000');
    assert.equal(await page.$eval('meta[name="theme-color"]', (m) => m.content), manifest.theme_color);
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      const png = PNG.sync.read(Buffer.from(await (await fetch(new URL(icon.src, href))).arrayBuffer()));
      assert.equal(`${png.width}x${png.height}`, icon.sizes);
      const colours = new Set();
      for (let i = 0; i < png.data.length; i += 4) colours.add(png.data.readUInt32BE(i));
      assert.deepEqual([...colours].filter((c) => !kPalette.includes(c)), [], `${icon.src}: palette only`);
      assert.ok(colours.size >= 3, `${icon.src}: a picture, not a blank`);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  // Loaded once with the network on, the page comes back from its service
  // worker with the network off, and its run is exact.
  test('reloads and runs exactly with the network off', async () => {
    const url = `${suite.served.url}?seed=2024&frames=1500&fps=0`;
    const {page, problems} = await openPage(suite.browser, url);
    await runEnded(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.context().setOffline(true);
    const fromNetwork = [];
    page.on('response', (response) => {
      if (!response.fromServiceWorker()) fromNetwork.push(response.url());
    });
    await page.reload();
    await runEnded(page);
    assert.equal(await page.evaluate(() => particles._particles_frame()), 1500);
    assert.deepEqual(fromNetwork, [], 'every file from the service worker');
    assert.equal(firstDifference(await canvasPixels(page),
                                 await nativeScreen(['--seed', '2024', '--frames', '1500'])), null);
    // Save GIF too: its worker and its module come from the service worker.
    const saved = await savedGif(page, () => page.click('#save-gif'));
    assert.ok(saved.bytes.equals(await nativeGif(['--seed', '2024', '--frames', '1500'])));
    assert.deepEqual(fromNetwork, [], 'every file from the service worker');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the service worker is a new one, with a new cache, when any file changes', () => {
    const folder = mkdtempSync(join(tmpdir(), 'particles-worker-'));
    try {
      const files = ['index.html', 'particles.wasm'];
      for (const file of files) writeFileSync(join(folder, file), `${file} 1`);
      const version = (text) => /const kVersion = '([0-9a-f]{16})';/.exec(text)[1];
      const source = '// the worker\n';
      const first = workerSource(folder, source, files);
      assert.match(first, /const kFiles = \["\.\/","index\.html","particles\.wasm"\];/);
      assert.ok(first.endsWith(source));
      assert.equal(version(workerSource(folder, source, files)), version(first), 'same files');
      writeFileSync(join(folder, 'particles.wasm'), 'particles.wasm 2');
      assert.notEqual(version(workerSource(folder, source, files)), version(first), 'a file changed');
      assert.notEqual(version(workerSource(folder, '// changed\n', files)),
                      version(workerSource(folder, source, files)), 'the worker changed');
    } finally {
      rmSync(folder, {recursive: true, force: true});
    }
    // The built page's worker keeps every file the page loads.
    const built = readFileSync(join(distFolder(), 'sw.js'), 'utf8');
    const kept = JSON.parse(/const kFiles = (\[.*\]);/.exec(built)[1]);
    for (const file of ['./', 'index.html', 'page.js', 'page.css', 'particles.js', 'particles.wasm']) {
      assert.ok(kept.includes(file), `${file} kept`);
    }
  });

  // A visitor who had the page before a new build gets the new files at
  // the next load, and the old build's cache goes.
  test('a new build replaces the kept files at the next load', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'particles-update-'));
    const server = await startServer({root: folder, port: 0});
    try {
      cpSync(distFolder(), folder, {recursive: true});
      const url = `http://127.0.0.1:${server.address().port}/?seed=1&frames=1&fps=0`;
      const {page, problems} = await openPage(suite.browser, url);
      await runEnded(page);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      const cacheNames = () => page.evaluate(() => caches.keys());
      const [before] = await cacheNames();

      const worker = readFileSync(join(folder, 'sw.js'), 'utf8');
      const files = JSON.parse(/const kFiles = (\[.*\]);/.exec(worker)[1]).filter((f) => f !== './');
      writeFileSync(join(folder, 'page.css'), `${readFileSync(join(folder, 'page.css'))}\n/* new build */\n`);
      writeFileSync(join(folder, 'sw.js'), workerSource(folder, readFileSync(kWorkerSource, 'utf8'), files));
      await page.reload();
      await runEnded(page);
      let after = [before];
      for (const start = Date.now(); after.includes(before) && Date.now() - start < 20000;) {
        await page.waitForTimeout(50);
        after = await cacheNames();
      }
      assert.equal(after.length, 1, `caches ${after}`);
      assert.notEqual(after[0], before);
      await page.context().setOffline(true);
      await page.reload();
      await runEnded(page);
      assert.match(await page.evaluate(() => fetch('page.css').then((r) => r.text())), /new build/);
      assert.deepEqual(problems, []);
      await page.close();
    } finally {
      server.close();
      rmSync(folder, {recursive: true, force: true});
    }
  });

  // A stand-in for the browser's Screen Wake Lock, noting what the page
  // asks of it: granting, refusing, or not there at all.
  const kWakeLocks = [
    ['granted', ['request screen', 'release']],
    ['refused', ['request screen']],
    ['missing', []],
  ];
  for (const [kind, wanted] of kWakeLocks) {
    test(`the screen is kept awake while a run goes on, wake lock ${kind}`, async () => {
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=4`, {
        beforeLoad: (p) => p.addInitScript((how) => {
          window.wakeLog = [];
          const wakeLock = {
            async request(type) {
              window.wakeLog.push(`request ${type}`);
              if (how === 'refused') throw new DOMException('not now', 'NotAllowedError');
              const sentinel = new EventTarget();
              sentinel.release = async () => {
                window.wakeLog.push('release');
                sentinel.dispatchEvent(new Event('release'));
              };
              return sentinel;
            },
          };
          Object.defineProperty(Navigator.prototype, 'wakeLock',
                                {get: () => (how === 'missing' ? undefined : wakeLock), configurable: true});
        }, kind),
      });
      await programReady(page);
      await page.waitForFunction(() => particles._particles_frame() >= 10);
      assert.deepEqual(await page.evaluate(() => window.wakeLog), wanted.slice(0, 1), 'while running');
      await page.keyboard.press('Escape');
      await runEnded(page);
      await page.waitForFunction((n) => window.wakeLog.length === n, wanted.length).catch(() => {});
      assert.deepEqual(await page.evaluate(() => window.wakeLog), wanted, 'after the run');
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  const kClipboards = [
    ['allowed', {permissions: ['clipboard-read', 'clipboard-write']}, 'Link copied:'],
    ['refused', {}, 'Copy this link:'],
  ];
  for (const [kind, context, message] of kClipboards) {
    test(`Share confirms the link, clipboard ${kind}`, async () => {
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=5&frames=30&fps=0`, {
        context,
        beforeLoad: (p) => kind === 'refused' && p.addInitScript(() => {
          Clipboard.prototype.writeText = () => Promise.reject(new DOMException('no', 'NotAllowedError'));
        }),
      });
      await runEnded(page);
      await page.click('#share');
      await page.waitForFunction((m) => document.getElementById('share-message').textContent === m, message);
      const link = await page.$eval('#share-link', (a) => a.href);
      assert.equal(new URL(link).search, '?seed=5&frames=30&fps=0');
      const handed = kind === 'allowed' ? await page.evaluate(() => navigator.clipboard.readText())
                                        : await page.evaluate(() => getSelection().toString());
      assert.equal(handed, link);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});
