// The README's pictures of the page, taken by the tests' own browser at a
// desktop size and on a phone, once a run of seed 7 has ended at frame 693:
//   node test/screenshots.mjs [FOLDER]     (default: web/screenshots)
import {mkdirSync} from 'node:fs';
import {join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {devices} from 'playwright-core';

import {launchBrowser, openPage, runEnded, servePage} from './harness.mjs';

const folder = process.argv[2] ?? fileURLToPath(new URL('../screenshots/', import.meta.url));
const kShots = [
  ['desktop.png', {viewport: {width: 1280, height: 900}}],
  ['phone.png', devices['Pixel 5']],
];

mkdirSync(folder, {recursive: true});
const browser = await launchBrowser();
const served = await servePage();
try {
  for (const [name, context] of kShots) {
    const {page, problems} = await openPage(browser, `${served.url}?seed=7&frames=693&fps=0`, {context});
    await runEnded(page);
    await page.waitForSelector('#report', {state: 'visible'});
    await page.waitForFunction(() => document.getElementById('status').value.startsWith('frame 693 '));
    if (problems.length > 0) throw new Error(problems.join('\n'));
    await page.screenshot({path: join(folder, name)});
    console.log(`${join(folder, name)}`);
    await page.close();
  }
} finally {
  await browser.close();
  served.server.close();
}
