// Seconds to save a GIF of a 10,000-frame run in the page (from the click
// on Save GIF to the finished download, the run replayed and encoded in
// the page's worker) against the native program's --record of the same
// run; the median of a few tries each, and the two files compared.
//   node web/bench/save-gif.mjs [TRIES]      (default 3)
// Needs the built page and the native binary, as the browser tests do.
import {execFile} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {promisify} from 'node:util';

import {
  launchBrowser, nativeBinary, openPage, runEnded, savedGif, servePage,
} from '../test/harness.mjs';

const kFrames = 10000;
const kOptions = ['--seed', '1', '--frames', String(kFrames), '--keys', '2500:u,5000:a,7500:s'];
const kQuery = `?seed=1&frames=${kFrames}&fps=0&keys=2500:u,5000:a,7500:s`;
const tries = Number(process.argv[2] ?? 3);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function nativeSeconds(folder) {
  const gif = join(folder, 'native.gif');
  const started = process.hrtime.bigint();
  await promisify(execFile)(nativeBinary(), ['--display', 'headless', ...kOptions, '--record', gif]);
  return {seconds: Number(process.hrtime.bigint() - started) / 1e9, bytes: readFileSync(gif)};
}

async function pageSeconds(browser, url) {
  const {page, problems} = await openPage(browser, `${url}${kQuery}`);
  try {
    await runEnded(page, 300000);
    const started = process.hrtime.bigint();
    const saved = await savedGif(page, () => page.click('#save-gif'), 300000);
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    if (problems.length > 0) throw new Error(problems.join('\n'));
    return {seconds, bytes: saved.bytes};
  } finally {
    await page.close();
  }
}

const folder = mkdtempSync(join(tmpdir(), 'particles-bench-gif-'));
const browser = await launchBrowser();
const served = await servePage();
try {
  const native = [];
  const web = [];
  for (let i = 0; i < tries; ++i) {
    native.push(await nativeSeconds(folder));
    web.push(await pageSeconds(browser, served.url));
  }
  const same = web.every((w) => w.bytes.equals(native[0].bytes));
  const n = median(native.map((r) => r.seconds));
  const w = median(web.map((r) => r.seconds));
  console.log(`GIF of ${kFrames} frames, ${(native[0].bytes.length / 1e6).toFixed(1)} MB, ` +
              `median of ${tries}:`);
  console.log(`native --record: ${n.toFixed(2)} s`);
  console.log(`page Save GIF:   ${w.toFixed(2)} s (${(w / n).toFixed(2)} times native)`);
  console.log(same ? 'the files are the same, byte for byte' : 'THE FILES DIFFER');
  process.exitCode = same ? 0 : 1;
} finally {
  await browser.close();
  served.server.close();
  rmSync(folder, {recursive: true, force: true});
}
