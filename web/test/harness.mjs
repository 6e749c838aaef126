// What the browser tests share: the built page on a local server, Debian's
// Chromium through playwright-core, reading the canvas, and reference
// screens from the native program.
import {execFile} from 'node:child_process';
import {accessSync, constants, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {delimiter, join} from 'node:path';
import {after, before} from 'node:test';
import {fileURLToPath} from 'node:url';
import {promisify} from 'node:util';

import {chromium} from 'playwright-core';
import {PNG} from 'pngjs';

import {startServer} from '../serve.mjs';

const run = promisify(execFile);
const kRepository = fileURLToPath(new URL('../../', import.meta.url));

export const kWidth = 640;
export const kHeight = 480;

function onPath(name) {
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    try {
      accessSync(join(folder, name), constants.X_OK);
      return join(folder, name);
    } catch {}
  }
  throw new Error(`${name} is not on PATH (apt-get install ${name})`);
}

// The native program that draws the reference screens: PARTICLES_NATIVE,
// else the first built of build/ and build-web-native/, as web/build.sh
// looks for it.
export function nativeBinary() {
  const candidates = process.env.PARTICLES_NATIVE ? [process.env.PARTICLES_NATIVE]
      : ['build/particles', 'build-web-native/particles'].map((p) => join(kRepository, p));
  for (const path of candidates) {
    try {
      accessSync(path, constants.X_OK);
      return path;
    } catch {}
  }
  throw new Error(`no native program at ${candidates.join(' or ')} (set PARTICLES_NATIVE)`);
}

// Chromium as the house runs it: no GPU, no network of its own.
export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? onPath('chromium'),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// The built page: web/dist, or PARTICLES_WEB_DIST.
export function distFolder() {
  return process.env.PARTICLES_WEB_DIST ?? join(kRepository, 'web/dist');
}

// The built page on a free local port.
export async function servePage() {
  const root = distFolder();
  accessSync(join(root, 'particles.wasm'));
  const server = await startServer({root, port: 0});
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

// One browser and one served page for a suite of tests: started before
// its first test, stopped after its last. Read `browser` and `served` from
// the returned object inside the tests.
export function browserAndServer() {
  const suite = {};
  before(async () => {
    suite.browser = await launchBrowser();
    suite.served = await servePage();
  });
  after(async () => {
    await suite.browser?.close();
    suite.served?.server.close();
  });
  return suite;
}

// A new page, in a context of its own (`context`: playwright's context
// options, a device's for one), that notes every console error or warning
// and uncaught error; `waitUntil` as playwright's goto takes it.
export async function openPage(browser, url, {beforeLoad, context, waitUntil = 'load'} = {}) {
  const page = await browser.newPage({viewport: {width: 1300, height: 1050}, ...context});
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      problems.push(`${message.type()}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url, {waitUntil});
  return {page, problems};
}

export async function programReady(page) {
  await page.waitForFunction(() => window.particles !== undefined);
}

export async function runEnded(page, timeout = 60000) {
  await programReady(page);
  await page.waitForFunction(() => window.particles._particles_running() === 0, null, {timeout});
}

export async function frameReached(page, frame) {
  await page.waitForFunction((n) => window.particles._particles_frame() >= n, frame);
}

// The canvas's buffer as RGBA bytes.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    // Read through a copy of its own, once: reading the page's canvas
    // again and again would have the browser warn about it.
    const canvas = document.getElementById('screen');
    const copy = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d');
    copy.drawImage(canvas, 0, 0);
    const bytes = copy.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// The final screen of a native headless run with these options, as RGBA.
export async function nativeScreen(options) {
  const folder = mkdtempSync(join(tmpdir(), 'particles-web-'));
  try {
    const dump = join(folder, 'screen.png');
    await run(nativeBinary(), ['--display', 'headless', ...options, '--dump', dump]);
    const png = PNG.sync.read(readFileSync(dump));
    if (png.width !== kWidth || png.height !== kHeight) throw new Error('unexpected dump size');
    return png.data;
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// Where two screens differ, for a readable failure; null when they match.
export function firstDifference(actual, expected) {
  if (actual.length !== expected.length) return `sizes ${actual.length} and ${expected.length}`;
  let count = 0;
  let first = -1;
  for (let i = 0; i < actual.length; i += 4) {
    if (actual.readUInt32BE(i) !== expected.readUInt32BE(i)) {
      if (first < 0) first = i / 4;
      ++count;
    }
  }
  if (count === 0) return null;
  const at = `(${first % kWidth}, ${Math.floor(first / kWidth)})`;
  return `${count} pixels differ, the first at ${at}: ` +
      `${actual.readUInt32BE(first * 4).toString(16)} for ${expected.readUInt32BE(first * 4).toString(16)}`;
}

// The keys the run has read so far, as [frame, code] pairs.
export async function keysRead(page) {
  const list = await page.evaluate(() => particles.UTF8ToString(particles._particles_keys_read()));
  return list === '' ? [] : keyItems(list);
}

// Items of a --keys list as [frame, code].
export function keyItems(list) {
  return list.split(',').map((item) => {
    const [frame, name] = item.split(':');
    const code = name === 'Esc' ? 27 : name.startsWith('#') ? Number(name.slice(1)) : name.charCodeAt(0);
    return [Number(frame), code];
  });
}

// The same keys as a --keys list for the native program.
export function keyList(items) {
  return items.map(([frame, code]) => `${frame}:#${code}`).join(',');
}

export async function text(page, selector) {
  return page.locator(selector).textContent();
}

// The native program's options for the run a share link names: its query
// and its fragment (where a long run keeps its keys); fps=0 is no --fps.
export function nativeOptionsForLink(href) {
  const link = new URL(href);
  const options = [];
  const fragment = link.hash.replace(/^#/, '');
  for (const [name, value] of [...link.searchParams, ...new URLSearchParams(fragment)]) {
    if (name === 'fps' && value === '0') continue;
    options.push(`--${name}`, value);
  }
  return options;
}

// The GIF the native program records for a headless run with these options.
export async function nativeGif(options) {
  const folder = mkdtempSync(join(tmpdir(), 'particles-web-gif-'));
  try {
    const gif = join(folder, 'run.gif');
    await run(nativeBinary(), ['--display', 'headless', ...options, '--record', gif],
              {maxBuffer: 1 << 20});
    return readFileSync(gif);
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// The share link of the page's run, as the Share button shows it.
export async function shareLink(page) {
  await page.click('#share');
  await page.waitForSelector('#share-box', {state: 'visible'});
  const href = await page.$eval('#share-link', (a) => a.href);
  await page.click('#share-close');
  return href;
}

// Saves the run as a GIF by `act` (a click or the key) and returns the
// downloaded file and its name.
export async function savedGif(page, act, timeout = 120000) {
  const [download] = await Promise.all([page.waitForEvent('download', {timeout}), act()]);
  return {name: download.suggestedFilename(), bytes: readFileSync(await download.path())};
}
