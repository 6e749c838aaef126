// The page's speed against the native program's, unpaced, in headless
// Chromium: the page must run at least a third of the native headless
// frames a second and show at least 30 pictures a second.
//   node web/bench/speed.mjs [SECONDS]      (default 10)
// Needs the built page and the native binary, as the browser tests do.
import {execFile} from 'node:child_process';
import {promisify} from 'node:util';

import {launchBrowser, nativeBinary, openPage, programReady, servePage} from '../test/harness.mjs';

const kNativeFrames = 200000;
const seconds = Number(process.argv[2] ?? 10);

async function nativeRate() {
  const started = process.hrtime.bigint();
  const {stdout} = await promisify(execFile)(
      nativeBinary(), ['--display', 'headless', '--seed', '1', '--frames', String(kNativeFrames)]);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  return {printed: Number(/FPS: (\d+)/.exec(stdout)[1]), measured: kNativeFrames / elapsed};
}

// Frames and pictures a second over `seconds` of an unpaced run, timed by
// the page's own clock, after a second to settle.
async function pageRates() {
  const browser = await launchBrowser();
  const served = await servePage();
  try {
    const {page, problems} = await openPage(browser, `${served.url}?seed=1&fps=0`);
    await programReady(page);
    await page.waitForTimeout(1000);
    const sample = () => page.evaluate(() => ({
      time: performance.now(),
      frame: particles._particles_frame(),
      shown: particles._particles_browser_frames(),
    }));
    const first = await sample();
    await page.waitForTimeout(seconds * 1000);
    const last = await sample();
    const elapsed = (last.time - first.time) / 1000;
    if (problems.length > 0) throw new Error(problems.join('\n'));
    return {
      frames: (last.frame - first.frame) / elapsed,
      pictures: (last.shown - first.shown) / elapsed,
      perPicture: (last.frame - first.frame) / (last.shown - first.shown),
    };
  } finally {
    await browser.close();
    served.server.close();
  }
}

const native = await nativeRate();
const web = await pageRates();
const ratio = web.frames / native.measured;
console.log(`native headless: ${native.measured.toFixed(0)} frames/s (it printed FPS: ${native.printed})`);
console.log(`page, unpaced:   ${web.frames.toFixed(0)} frames/s, ${web.pictures.toFixed(1)} pictures/s, ` +
            `${web.perPicture.toFixed(0)} frames a picture`);
console.log(`page / native:   ${ratio.toFixed(2)} (at least 0.33 wanted)`);
const met = ratio >= 1 / 3 && web.pictures >= 30;
console.log(met ? 'targets met' : 'TARGETS MISSED');
process.exitCode = met ? 0 : 1;
