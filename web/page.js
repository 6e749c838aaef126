// The page around the program: builds its arguments from the address,
// places the controls and the picture, wires the buttons and shows what
// the program prints.
import {addressComplaint, argumentsFromQuery, currentRun, runAddress, shareAddress} from './address.js';
import {kEffects} from './effects.js';
import {hidePointerWhenIdle, pageLayout, toggleFullScreen} from './fit.js';

// A button for each effect, before End run, disabled until the run shows:
// it types the effect's key, and shows the effect's bit of
// _particles_switches (the effects' order) as pressed or not.
function addEffectButtons() {
  const end = document.querySelector('#effects button[data-key="27"]');
  kEffects.forEach(({key, label, description}, effect) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.disabled = true;
    button.dataset.key = String(key.charCodeAt(0));
    button.dataset.switch = String(1 << effect);
    button.setAttribute('aria-keyshortcuts', key);
    button.title = description;
    const shown = document.createElement('kbd');
    shown.setAttribute('aria-hidden', 'true');
    shown.textContent = key;
    button.append(`${label} `, shown);
    end.before(button);
  });
}
addEffectButtons();

const body = document.body;
const canvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const report = document.getElementById('report');
const consoleText = document.getElementById('console');
const errorBox = document.getElementById('error');
const errorText = document.getElementById('error-text');
const plainRun = document.getElementById('plain-run');
const status = document.getElementById('status');
const paceSelect = document.getElementById('pace');
const play = document.getElementById('play');
const shareBox = document.getElementById('share-box');
const shareMessage = document.getElementById('share-message');
const shareLink = document.getElementById('share-link');
// The buttons that act on a running run: the effects, End run, Pause.
const runButtons = [...document.querySelectorAll('button[data-key]'), play];

// Set once the run could not start: the controls then have nothing to act on.
let failed = false;
let program = null;
// The canvas's size in device pixels, told to the program once it is there.
let pictureSize = {width: 640, height: 480};
// Save GIF and the wake lock, loaded once the first frame shows.
let extras = null;
let layout = null;

function drawAt(size) {
  if (size.width === pictureSize.width && size.height === pictureSize.height) return;
  pictureSize = size;
  program?._particles_set_picture_size(size.width, size.height);
}

// Every control that acts on a run; full screen, folding and help still
// show the page.
function disableRunControls() {
  failed = true;
  for (const control of document.querySelectorAll('#controls button, #controls select')) {
    if (control.id !== 'full-screen') control.disabled = true;
  }
  shareBox.hidden = true;
}

function showError(text) {
  errorBox.hidden = false;
  errorText.textContent += (errorText.textContent ? '\n' : '') + text;
}

function endLoading(text) {
  body.classList.remove('loading');
  status.value = text;
}

// What cannot run says so in one plain sentence.
function cannotRun(text) {
  endLoading('no run');
  showError(text);
  disableRunControls();
}

// A wrong address gets a link to a run with none of its parameters.
function showAddressError(text) {
  cannotRun(text);
  plainRun.href = location.pathname;
  plainRun.hidden = false;
}

function showConsoleLine(text) {
  consoleText.textContent += text + '\n';
}

function showReport(shown) {
  report.hidden = !shown;
  layout.fit();
}

function choosePace(pace) {
  const value = String(pace);
  if (![...paceSelect.options].some((option) => option.value === value)) {
    paceSelect.add(new Option(`${value} frames/s`, value));
  }
  paceSelect.value = value;
}

function saveGifNow() {
  if (program !== null && !failed && extras !== null) {
    extras.then(({saveGif}) => saveGif(program));
  }
}

// Enter and Space on a focused control work the control, and every key but
// Esc on the Pace list is the list's own; Alt+Enter toggles full screen,
// and Esc in full screen only leaves it. Every other key goes on to the
// program.
function pageKeys(event) {
  const take = () => {
    event.preventDefault();
    event.stopPropagation();
  };
  if (event.key === 'Enter' && event.altKey && !event.ctrlKey && !event.metaKey) {
    take();
    if (!event.repeat) toggleFullScreen();
  } else if (event.key === 'Escape' && document.fullscreenElement) {
    take();
    toggleFullScreen();
  } else if (event.target === paceSelect && event.key !== 'Escape') {
    event.stopPropagation();
  } else if (event.key === 'g' && !event.altKey && !event.ctrlKey && !event.metaKey) {
    // The program reads no 'g': the page's own key, never logged as the run's.
    take();
    if (!event.repeat) saveGifNow();
  } else if ((event.key === 'Enter' || event.key === ' ') &&
             event.target.closest && event.target.closest('button, select, a, summary')) {
    event.stopPropagation();
  }
}

// Frame count, switches and rates, refreshed a few times a second.
function watch() {
  const buttons = document.querySelectorAll('button[data-switch]');
  let last = {time: performance.now(), frame: program._particles_frame(),
              shown: program._particles_browser_frames()};
  const refresh = () => {
    const now = performance.now();
    const frame = program._particles_frame();
    const shown = program._particles_browser_frames();
    const seconds = Math.max(now - last.time, 1) / 1000;
    const rate = frame >= last.frame ? Math.round((frame - last.frame) / seconds) : 0;
    const shownRate = shown >= last.shown ? Math.round((shown - last.shown) / seconds) : 0;
    last = {time: now, frame, shown};
    const switches = program._particles_switches();
    for (const button of buttons) {
      button.setAttribute('aria-pressed', String((switches & button.dataset.switch) !== 0));
    }
    const paused = program._particles_paused() !== 0 && program._particles_running() !== 0;
    status.value = `frame ${frame}  seed ${program._particles_seed() >>> 0}  ` +
        (paused ? 'paused' : `${rate} frames/s  ${shownRate} pictures/s`);
  };
  refresh();
  setInterval(refresh, 250);
}

// The link goes to the clipboard where the browser allows it; where it
// does not, the link shows selected, ready to copy by hand.
async function share() {
  if (failed) return;
  const address = shareAddress(program);
  if (address === null) {
    showError('this run has read too many keys to share as a link');
    return;
  }
  shareLink.href = `${location.origin}${location.pathname}${address}`;
  shareLink.textContent = shareLink.href;
  shareMessage.textContent = 'Copying the link…';
  shareBox.hidden = false;
  try {
    await navigator.clipboard.writeText(shareLink.href);
    shareMessage.textContent = 'Link copied:';
  } catch {
    shareMessage.textContent = 'Copy this link:';
    getSelection().selectAllChildren(shareLink);
  }
}

function randomSeed() {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

function showPaused(paused) {
  play.textContent = paused ? 'Play' : 'Pause';
}

function setRunButtons(enabled) {
  for (const button of runButtons) button.disabled = !enabled;
}

// The address names the run that starts, so that a reload or a bookmark
// gets it again: a replay, the run that ended; a new run, its seed.
function startAgain(replay) {
  shareBox.hidden = true;
  const ended = replay ? currentRun(program) : null;
  if (!program._particles_new_run(randomSeed(), replay ? 1 : 0)) {
    showError(replay ? 'this run read too many keys to replay' : 'the run could not start');
    return;
  }
  const address = replay ? runAddress(ended) : shareAddress(program);
  if (address !== null) history.replaceState(null, '', `${location.pathname}${address}`);
  consoleText.textContent = '';
  setRunButtons(true);
  showReport(false);
  extras?.then(({keepAwake}) => keepAwake(true));
}

// The run's controls once its first frame shows: until then a tap would
// be lost.
function loaded() {
  if (failed) {
    registerWorker();
    return;
  }
  endLoading('');
  extras = Promise.all([import('./save-gif.js'), import('./wake.js')])
      .then(([gif, wake]) => {
        gif.wireSaveGif(program);
        if (program._particles_running()) wake.keepAwake(true);
        return {saveGif: gif.saveGif, keepAwake: wake.keepAwake};
      });
  for (const control of document.querySelectorAll('#controls button:disabled, #controls select:disabled')) {
    control.disabled = false;
  }
  if (!program._particles_running()) setRunButtons(false);
  watch();
  registerWorker();
}

// Asked for only once the first frame shows, so that its files never slow
// it; the worker keeps what the page fetched. Without it the page still
// works, only not offline.
function registerWorker() {
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
}

function whenFirstFrame(then) {
  const look = () => {
    if (program._particles_browser_frames() > 0 || !program._particles_running()) then();
    else requestAnimationFrame(look);
  };
  look();
}

function wire() {
  for (const button of document.querySelectorAll('button[data-key]')) {
    button.addEventListener('click', () => program._particles_type_key(Number(button.dataset.key)));
  }
  // Chosen with the pointer, the list gives the keys back to the run; on
  // the keyboard it keeps them, so that its arrows go on choosing.
  let pointerChoice = false;
  paceSelect.addEventListener('pointerdown', () => { pointerChoice = true; });
  paceSelect.addEventListener('keydown', () => { pointerChoice = false; });
  paceSelect.addEventListener('change', () => {
    program._particles_set_pace(Number(paceSelect.value));
    if (pointerChoice) paceSelect.blur();
  });
  play.addEventListener('click', () => {
    const paused = program._particles_paused() === 0;
    program._particles_set_paused(paused ? 1 : 0);
    showPaused(paused);
  });
  document.getElementById('share').addEventListener('click', share);
  document.getElementById('share-close').addEventListener('click', () => {
    shareBox.hidden = true;
  });
  document.getElementById('new-run').addEventListener('click', () => startAgain(false));
  document.getElementById('replay').addEventListener('click', () => startAgain(true));
  document.getElementById('save-gif').addEventListener('click', saveGifNow);
}

function start() {
  const query = argumentsFromQuery(location.search, location.hash);
  if (query.error) {
    showAddressError(query.error);
    return;
  }
  choosePace(query.pace);
  // Reduced motion: the first frame, then still until Play.
  const still = matchMedia('(prefers-reduced-motion: reduce)').matches;
  showPaused(still);
  let starting = true;
  // The page's tests and benchmark reach the program through this.
  window.particlesReady = createParticles({
    canvas,
    arguments: query.args,
    print: showConsoleLine,
    printErr(line) {
      const complaint = starting ? addressComplaint(line) : null;
      if (complaint) {
        showAddressError(complaint);
      } else if (starting) {
        cannotRun(line);
      } else {
        showError(line);
      }
    },
    onRuntimeInitialized() {
      if (query.pace === 0) this._particles_set_pace(0);
      if (still) this._particles_set_paused(1);
      this._particles_set_picture_size(pictureSize.width, pictureSize.height);
    },
    onRunEnded() {
      extras?.then(({keepAwake}) => keepAwake(false));
      setRunButtons(false);
      showReport(true);
      document.getElementById('new-run').focus({preventScroll: true});
    },
  }).then((module) => {
    starting = false;
    program = module;
    window.particles = module;
    wire();
    whenFirstFrame(loaded);
    return module;
  }, (error) => {
    cannotRun(`the animation could not load: ${error?.message ?? error}`);
    return null;
  });
}

function main() {
  window.addEventListener('keydown', pageKeys, true);
  layout = pageLayout({stage, canvas, report}, drawAt);
  const fullScreen = document.getElementById('full-screen');
  fullScreen.hidden = !document.fullscreenEnabled;
  fullScreen.addEventListener('click', toggleFullScreen);
  hidePointerWhenIdle(stage);
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    cannotRun('This browser cannot run WebAssembly, which the animation needs: ' +
              'try a current Firefox, Chrome, Edge or Safari, or turn WebAssembly back on.');
    return;
  }
  start();
}

main();
