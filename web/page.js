// The page around the program: builds its arguments from the address,
// fits the canvas, wires the buttons and shows what the program prints.
import {addressComplaint, argumentsFromQuery, currentRun, runAddress, shareAddress} from './address.js';
import {fitCanvas, hidePointerWhenIdle, toggleFullScreen} from './fit.js';
import {keepAwake} from './wake.js';
import {saveGif, wireSaveGif} from './save-gif.js';

const canvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const report = document.getElementById('report');
const consoleText = document.getElementById('console');
const errorBox = document.getElementById('error');
const errorText = document.getElementById('error-text');
const plainRun = document.getElementById('plain-run');
const status = document.getElementById('status');
const paceSelect = document.getElementById('pace');
const shareBox = document.getElementById('share-box');
const shareMessage = document.getElementById('share-message');
const shareLink = document.getElementById('share-link');

const fit = () => fitCanvas(stage, canvas, report);
// Set once the run could not start: the controls then have nothing to act on.
let failed = false;

// Every control that acts on a run; full screen still shows the page.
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

// A wrong address gets a link to a run with none of its parameters.
function showAddressError(text) {
  showError(text);
  disableRunControls();
  plainRun.href = location.pathname;
  plainRun.hidden = false;
}

function showConsoleLine(text) {
  consoleText.textContent += text + '\n';
}

function showReport(shown) {
  report.hidden = !shown;
  fit();
}

function choosePace(pace) {
  const value = String(pace);
  if (![...paceSelect.options].some((option) => option.value === value)) {
    paceSelect.add(new Option(`${value} frames/s`, value));
  }
  paceSelect.value = value;
}

// Enter and Space on a focused control work the control; Alt+Enter
// toggles full screen, and Esc in full screen only leaves it. Every other
// key goes on to the program.
function pageKeys(event) {
  const take = () => {
    event.preventDefault();
    event.stopPropagation();
  };
  if (event.key === 'Enter' && event.altKey && !event.ctrlKey && !event.metaKey) {
    take();
    if (!event.repeat) toggleFullScreen(stage);
  } else if (event.key === 'Escape' && document.fullscreenElement) {
    take();
    toggleFullScreen(stage);
  } else if (event.key === 'g' && !event.altKey && !event.ctrlKey && !event.metaKey) {
    // The program reads no 'g': the page's own key, never logged as the run's.
    take();
    if (!event.repeat && window.particles && !failed) saveGif(window.particles);
  } else if ((event.key === 'Enter' || event.key === ' ') &&
             event.target.closest && event.target.closest('button, select, a')) {
    event.stopPropagation();
  }
}

// Frame count, switches and rates, refreshed a few times a second.
function watch(program) {
  const buttons = document.querySelectorAll('button[data-switch]');
  let last = {time: performance.now(), frame: 0, shown: 0};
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
    if (shown === 0 && !program._particles_running()) {
      status.value = 'no run';
      return;
    }
    status.value = `frame ${frame}  seed ${program._particles_seed() >>> 0}  ` +
        `${rate} frames/s  ${shownRate} pictures/s`;
  };
  refresh();
  setInterval(refresh, 250);
}

// The link goes to the clipboard where the browser allows it; where it
// does not, the link shows selected, ready to copy by hand.
async function share(program) {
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

// The address names the run that starts, so that a reload or a bookmark
// gets it again: a replay, the run that ended; a new run, its seed.
function startAgain(program, replay) {
  shareBox.hidden = true;
  const ended = replay ? currentRun(program) : null;
  if (!program._particles_new_run(randomSeed(), replay ? 1 : 0)) {
    showError(replay ? 'this run read too many keys to replay' : 'the run could not start');
    return;
  }
  const address = replay ? runAddress(ended) : shareAddress(program);
  if (address !== null) history.replaceState(null, '', `${location.pathname}${address}`);
  consoleText.textContent = '';
  showReport(false);
  keepAwake(true);
}

// A button for each effect, from the program's own table, before End run:
// its key types the effect's key, and its switch is the effect's bit in
// _particles_switches.
function addEffectButtons(program) {
  const end = document.querySelector('#effects button[data-key="27"]');
  for (let effect = 0; effect < program._particles_effect_count(); ++effect) {
    const key = program._particles_effect_key(effect);
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.key = String(key);
    button.dataset.switch = String(1 << effect);
    button.title = program.UTF8ToString(program._particles_effect_description(effect));
    button.disabled = failed;
    const letter = document.createElement('kbd');
    letter.textContent = String.fromCharCode(key);
    button.append(`${program.UTF8ToString(program._particles_effect_label(effect))} `, letter);
    end.before(button);
  }
}

function wire(program) {
  addEffectButtons(program);
  for (const button of document.querySelectorAll('button[data-key]')) {
    button.addEventListener('click', () => program._particles_type_key(Number(button.dataset.key)));
  }
  paceSelect.addEventListener('change', () => {
    program._particles_set_pace(Number(paceSelect.value));
    paceSelect.blur();
  });
  document.getElementById('share').addEventListener('click', () => share(program));
  document.getElementById('share-close').addEventListener('click', () => {
    shareBox.hidden = true;
  });
  document.getElementById('new-run').addEventListener('click', () => startAgain(program, false));
  document.getElementById('replay').addEventListener('click', () => startAgain(program, true));
  wireSaveGif(program);
  watch(program);
  if (program._particles_running()) keepAwake(true);
}

function main() {
  window.addEventListener('keydown', pageKeys, true);
  new ResizeObserver(fit).observe(stage);
  new ResizeObserver(fit).observe(report);
  fit();
  const fullScreen = document.getElementById('full-screen');
  fullScreen.hidden = !document.fullscreenEnabled;
  fullScreen.addEventListener('click', () => toggleFullScreen(stage));
  hidePointerWhenIdle(stage);
  if ('serviceWorker' in navigator) {
    // Without it the page still works, only not offline.
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  const query = argumentsFromQuery(location.search, location.hash);
  if (query.error) {
    showAddressError(query.error);
    return;
  }
  choosePace(query.pace);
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
      } else {
        showError(line);
        if (starting) disableRunControls();
      }
    },
    onRuntimeInitialized() {
      if (query.pace === 0) this._particles_set_pace(0);
    },
    onRunEnded() {
      keepAwake(false);
      showReport(true);
      document.getElementById('new-run').focus({preventScroll: true});
    },
  }).then((program) => {
    starting = false;
    window.particles = program;
    wire(program);
    return program;
  });
}

main();
