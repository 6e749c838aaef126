// The page for everyone: reduced motion starts paused, time held (paused
// or hidden) is not running time, the keyboard on the Pace list, the
// buttons of an ended run, names and shortcuts, the FPS line announced,
// contrast, and the page without JavaScript or WebAssembly.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {
  browserAndServer, canvasPixels, firstDifference, frameReached, keysRead, nativeScreen, openPage,
  programReady, runEnded, text,
} from './harness.mjs';

// The page's first frame has shown and its controls are enabled.
async function loaded(page) {
  await programReady(page);
  await page.waitForFunction(() => !document.body.classList.contains('loading'));
}

// WCAG's contrast of two sRGB colours.
function contrast(a, b) {
  const luminance = ([r, g, b]) => {
    const linear = (c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
    return 0.2126 * linear(r / 255) + 0.7152 * linear(g / 255) + 0.0722 * linear(b / 255);
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// Every shown element with text of its own: its colour and the colour
// under it (its own background or the nearest ancestor's, laid over black
// where translucent).
async function textColours(page) {
  return page.evaluate(() => {
    const rgba = (text) => (text.match(/[\d.]+/g) ?? []).map(Number);
    const under = (element) => {
      const layers = [];
      for (let e = element; e; e = e.parentElement) {
        const [r, g, b, a = 1] = rgba(getComputedStyle(e).backgroundColor);
        if (a > 0) layers.push([r, g, b, a]);
        if (a === 1) break;
      }
      let colour = [0, 0, 0];
      for (const [r, g, b, a] of layers.reverse()) {
        colour = colour.map((c, i) => c * (1 - a) + [r, g, b][i] * a);
      }
      return colour;
    };
    return [...document.querySelectorAll('body *')]
        .filter((e) => e.checkVisibility() && [...e.childNodes].some(
            (n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== ''))
        .map((e) => ({what: `${e.tagName.toLowerCase()}${e.id ? '#' + e.id : ''} "${e.textContent.trim().slice(0, 20)}"`,
                      ink: rgba(getComputedStyle(e).color).slice(0, 3), under: under(e)}));
  });
}

function assertContrast(colours, state) {
  const low = colours.map((c) => ({...c, ratio: contrast(c.ink, c.under)}))
      .filter((c) => c.ratio < 4.5)
      .map((c) => `${c.what}: ${c.ratio.toFixed(2)}:1`);
  assert.deepEqual(low, [], `${state}: text below 4.5:1`);
}

describe('the page for everyone', () => {
  const suite = browserAndServer();

  test('with reduced motion it shows the first frame, paused, until Play', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=7`,
                                            {context: {reducedMotion: 'reduce'}});
    await loaded(page);
    await page.waitForFunction(() => particles._particles_browser_frames() >= 30);
    assert.equal(await page.evaluate(() => particles._particles_frame()), 1, 'still on the first frame');
    assert.equal(firstDifference(await canvasPixels(page),
                                 await nativeScreen(['--seed', '7', '--frames', '1'])), null);
    assert.equal((await text(page, '#play')).trim(), 'Play');
    await page.click('#play');
    await frameReached(page, 30);
    assert.equal((await text(page, '#play')).trim(), 'Pause');
    await page.click('#play');
    assert.equal((await text(page, '#play')).trim(), 'Play');
    // Paused, End run still ends the run, in the one frame that reads it.
    const frame = await page.evaluate(() => particles._particles_frame());
    await page.click('button[data-key="27"]');
    await runEnded(page);
    assert.equal(await page.evaluate(() => particles._particles_frame()), frame + 1);
    assert.deepEqual(problems, []);
    await page.close();
  });

  // With the page's clock under the test's control, at 60 frames a second:
  // some 20 s shown, 10 s held between. Counting the held time, the line
  // would say about 40.
  const kHolds = [
    ['paused', (page) => page.click('#play'), (page) => page.click('#play')],
    ['hidden', (page) => setHidden(page, true), (page) => setHidden(page, false)],
  ];
  for (const [how, hold, release] of kHolds) {
    test(`time ${how} is not running time: the FPS line counts only the time the run went on`, async () => {
      const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=5&fps=60`, {
        beforeLoad: (p) => p.clock.install({time: 0}),
      });
      await loaded(page);
      await page.clock.pauseAt(await page.evaluate(() => performance.now() + 100));
      await page.clock.runFor(10000);
      await hold(page);
      const held = await page.evaluate(() => particles._particles_frame());
      await page.clock.runFor(10000);
      assert.equal(await page.evaluate(() => particles._particles_frame()), held, `no frames ${how}`);
      await release(page);
      await page.clock.runFor(10000);
      await page.keyboard.press('Escape');
      await page.clock.runFor(100);
      await runEnded(page);
      const fps = Number(/^FPS: (\d+)\n$/.exec(await text(page, '#console'))[1]);
      assert.ok(fps >= 57 && fps <= 63, `FPS: ${fps} at a pace of 60`);
      assert.match(await text(page, '#help'), /time in a hidden tab or\s+paused does not count/);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('the Pace list takes its own keys; none reaches the run; Esc still ends it', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=3`);
    await loaded(page);
    await page.focus('#pace');
    const pace = () => page.evaluate(() => [document.getElementById('pace').value, particles._particles_pace()]);
    for (const [key, wanted] of [['ArrowDown', '120'], ['ArrowDown', '240'], ['ArrowUp', '120'],
                                 ['Home', '0'], ['End', '1000'], ['s', '1000'], ['Space', '1000']]) {
      await page.keyboard.press(key);
      await page.waitForFunction((v) => document.getElementById('pace').value === v, wanted)
          .catch(() => {});
      assert.deepEqual(await pace(), [wanted, Number(wanted)], `after ${key}`);
      assert.ok(await page.evaluate(() => document.activeElement.id === 'pace'), `still on the list after ${key}`);
    }
    await frameReached(page, 100);
    assert.deepEqual(await keysRead(page), [], 'no key of the list reached the run');
    await page.keyboard.press('Escape');
    await runEnded(page);
    assert.deepEqual((await keysRead(page)).map(([, code]) => code), [27]);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('once the run ends its buttons are disabled; a new run enables them', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=3`);
    await loaded(page);
    await page.click('button[data-key="27"]');
    await runEnded(page);
    const disabled = () => page.$$eval('#controls button, #controls select',
        (controls) => controls.filter((c) => c.checkVisibility()).map((c) => [c.id || c.textContent.trim().split(/\s/)[0], c.disabled]));
    await page.waitForFunction(() => document.querySelector('button[data-key="27"]').disabled);
    assert.deepEqual(await disabled(), [['Snow', true], ['Fireworks', true], ['Fountains', true],
                                        ['Swirl', true], ['End', true], ['play', true], ['pace', false],
                                        ['share', false], ['save-gif', false], ['full-screen', false]]);
    await page.click('#new-run');
    await page.waitForFunction(() => !document.querySelector('button[data-key="115"]').disabled);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('buttons are named without their keys, which they give as shortcuts; the FPS line is announced', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=3`);
    await loaded(page);
    for (const [name, keys] of [['Snow', 's'], ['Fireworks', 'f'], ['Fountains', 'u'], ['Swirl', 'a'],
                                ['End run', 'Escape'], ['Save GIF', 'g'], ['Full screen', 'Alt+Enter']]) {
      const button = page.getByRole('button', {name, exact: true});
      assert.equal(await button.count(), 1, name);
      assert.equal(await button.getAttribute('aria-keyshortcuts'), keys, name);
    }
    await page.keyboard.press('Escape');
    await runEnded(page);
    const announced = await page.$eval('#console', (e) => [e.getAttribute('role'), e.getAttribute('aria-live')]);
    assert.deepEqual(announced, ['status', 'polite']);
    assert.match(await page.getByRole('status').filter({hasText: 'FPS:'}).textContent(), /^FPS: \d+\n$/);
    assert.equal(await page.getByRole('heading', {level: 1}).textContent(), 'Particles');
    assert.match(await page.$eval('meta[name="description"]', (m) => m.content), /particle animation/);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('every text stands at least 4.5:1 against what is under it', async () => {
    const {page, problems} = await openPage(suite.browser, `${suite.served.url}?seed=3&fps=240`,
                                            {waitUntil: 'commit'});
    await page.waitForSelector('#loading', {state: 'attached'});
    await page.waitForFunction(() => document.styleSheets.length > 0);
    assertContrast(await textColours(page), 'loading');
    await loaded(page);
    await page.click('button[data-key="115"]');  // snow off: the dimmed look
    await page.waitForFunction(() => document.querySelector('button[data-key="115"]').getAttribute('aria-pressed') === 'false');
    await page.click('#help summary');
    assertContrast(await textColours(page), 'running, snow off, help open');
    await page.keyboard.press('Escape');
    await runEnded(page);
    await page.waitForSelector('#report', {state: 'visible'});
    assertContrast(await textColours(page), 'ended');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('without JavaScript a sentence says what the page needs', async () => {
    const {page} = await openPage(suite.browser, suite.served.url, {context: {javaScriptEnabled: false}});
    assert.match(await page.locator('noscript p, p.plain').first().textContent(), /turn JavaScript on/);
    assert.ok(await page.isVisible('p.plain'));
    assert.ok(await page.isHidden('#loading'));
    await page.close();
  });

  test('without WebAssembly a plain sentence says so, and nothing is left to press', async () => {
    const {page, problems} = await openPage(suite.browser, suite.served.url, {
      beforeLoad: (p) => p.addInitScript(() => { delete window.WebAssembly; }),
    });
    await page.waitForSelector('#error', {state: 'visible'});
    assert.match(await text(page, '#error-text'), /^This browser cannot run WebAssembly, which the animation needs/);
    assert.doesNotMatch(await text(page, '#error-text'), /Aborted/);
    assert.ok(await page.isHidden('#loading'));
    assert.ok(await page.$$eval('#controls button[data-key], #share, #save-gif, #pace, #play',
                                (controls) => controls.every((c) => c.disabled)));
    assert.deepEqual(problems, []);
    await page.close();
  });
});

// A stand-in for the tab being hidden and shown again, which a headless
// browser does not do: the page's visibility as the browser reports it,
// and its event.
async function setHidden(page, hidden) {
  await page.evaluate((hide) => {
    Object.defineProperty(document, 'hidden', {value: hide, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: hide ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
