// The page as an app: its manifest and icons, its service worker (offline
// reload, a new version for new files), the screen kept awake while a run
// goes on, and the share link's confirmation.
import assert from 'node:assert/strict';
import {createHash} from 'node:crypto';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {createServer, request as httpRequest} from 'node:http';
import {join} from 'node:path';
import {once} from 'node:events';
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
    assert.deepEqual(manifest.icons.map((icon) => [icon.sizes, icon.purpose]),
                     [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]);
    for (const icon of manifest.icons) {
      const png = PNG.sync.read(Buffer.from(await (await fetch(new URL(icon.src, href))).arrayBuffer()));
      assert.equal(`${png.width}x${png.height}`, icon.sizes);
      const colours = new Set();
      for (let i = 0; i < png.data.length; i += 4) colours.add(png.data.readUInt32BE(i));
      assert.deepEqual([...colours].filter((c) => !kPalette.includes(c)), [], `${icon.src}: palette only`);
      assert.ok(colours.size >= 3, `${icon.src}: a picture, not a blank`);
      if (icon.purpose === 'maskable') {
        // Every lit pixel inside the circle of 40% of the side that a
        // mask always leaves; black around it.
        const centre = png.width / 2;
        let lit = 0;
        for (let y = 0; y < png.height; ++y) {
          for (let x = 0; x < png.width; ++x) {
            if (png.data.readUInt32BE((y * png.width + x) * 4) === kPalette[0]) continue;
            ++lit;
            assert.ok(Math.hypot(x + 0.5 - centre, y + 0.5 - centre) <= 0.4 * png.width,
                      `${icon.src}: a lit pixel at (${x}, ${y}), outside the safe circle`);
          }
        }
        assert.ok(lit > 0);
      }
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

  // The files the first frame needs are all asked for before any of them
  // comes (nothing waits for another to arrive): the server holds each
  // until all have been asked for, and only then answers. Meanwhile the
  // page says it is loading, its controls disabled. Then the service
  // worker keeps what the page fetched, asking the server for nothing
  // twice, and the files came compressed.
  test('a first visit asks for everything at once, says it is loading, and fetches each file once', async () => {
    const held = ['/particles.js', '/page.js', '/address.js', '/fit.js', '/particles.wasm'];
    const asked = [];
    let waiting = [];
    const port = suite.served.server.address().port;
    const gate = createServer((request, response) => {
      const path = request.url.split('?')[0];
      asked.push(path);
      const forward = () => {
        const upstream = httpRequest({host: '127.0.0.1', port, path: request.url, method: request.method,
                                      headers: request.headers}, (answer) => {
          response.writeHead(answer.statusCode, answer.headers);
          answer.pipe(response);
        });
        upstream.end();
      };
      if (waiting !== null && held.includes(path)) waiting.push(forward);
      else forward();
    });
    gate.listen(0, '127.0.0.1');
    await once(gate, 'listening');
    const encodings = new Map();
    try {
      const url = `http://127.0.0.1:${gate.address().port}/?seed=2024&frames=1500&fps=0`;
      const {page, problems} = await openPage(suite.browser, url, {
        waitUntil: 'commit',
        beforeLoad: (p) => p.on('response', (response) => {
          encodings.set(new URL(response.url()).pathname, response.headers()['content-encoding']);
        }),
      });
      // Every file asked for while none of them has come.
      await page.waitForFunction(() => document.getElementById('pace') !== null);
      for (const start = Date.now(); !held.every((file) => asked.includes(file));) {
        if (Date.now() - start > 20000) assert.fail(`asked for only ${asked.join(', ')} while none came`);
        await new Promise((done) => setTimeout(done, 50));
      }
      await page.waitForSelector('#loading', {state: 'visible'});
      assert.match(await page.textContent('#status'), /loading/);
      assert.ok(await page.$$eval('#controls button[data-key], #share, #save-gif, #pace, #play',
                                  (controls) => controls.every((c) => c.disabled)), 'disabled while loading');
      for (const go of waiting) go();
      waiting = null;
      await page.waitForFunction(() => window.particles?._particles_browser_frames() > 0);
      await page.waitForSelector('#loading', {state: 'hidden'});
      await runEnded(page);
      assert.ok(await page.$eval('#share', (b) => !b.disabled), 'enabled once it shows');
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      const twice = asked.filter((path, i) => asked.indexOf(path) !== i);
      assert.deepEqual(twice, [], `asked for again: ${asked.join(', ')}`);
      for (const file of ['particles-gif.js', 'particles-gif.wasm', 'sw.js']) {
        assert.ok(asked.includes(`/${file}`), `${file} kept for later`);
      }
      for (const file of ['/', '/page.js', '/particles.js', '/particles.wasm', '/page.css']) {
        assert.equal(encodings.get(file), 'br', `${file} compressed`);
      }
      assert.deepEqual(problems, []);
      await page.close();
    } finally {
      gate.close();
    }
  });

  test('the service worker is a new one, with a new cache, when any file changes', () => {
    const folder = mkdtempSync(join(tmpdir(), 'particles-worker-'));
    try {
      const files = ['index.html', 'particles.wasm'];
      for (const file of files) writeFileSync(join(folder, file), `${file} 1`);
      const version = (text) => /const kVersion = '([0-9a-f]{16})';/.exec(text)[1];
      const source = '// the worker\n';
      const first = workerSource(folder, source, files);
      const digest = (text) => createHash('sha256').update(text).digest('hex');
      assert.equal(/const kFiles = (\{.*\});/.exec(first)[1], JSON.stringify(
          {'index.html': digest('index.html 1'), 'particles.wasm': digest('particles.wasm 1')}));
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
    const kept = Object.keys(JSON.parse(/const kFiles = (\{.*\});/.exec(built)[1]));
    for (const file of ['index.html', 'page.js', 'page.css', 'particles.js', 'particles.wasm']) {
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
      const files = Object.keys(JSON.parse(/const kFiles = (\{.*\});/.exec(worker)[1]));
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
