// The page around the program: builds its arguments from the address,
// scales the canvas, wires the buttons and shows what the program prints.
'use strict';

(() => {
  const kDefaultPace = 60;  // the program's own default on the page
  const kWidth = 640;
  const kHeight = 480;
  // The address parameters: each is the command-line option of its name.
  const kParameters = ['seed', 'fps', 'frames', 'keys'];

  const canvas = document.getElementById('screen');
  const report = document.getElementById('report');
  const consoleText = document.getElementById('console');
  const errorText = document.getElementById('error');
  const status = document.getElementById('status');
  const paceSelect = document.getElementById('pace');
  const shareLink = document.getElementById('share-link');

  // The program's argv from the query string. fps=0 asks for no pace,
  // which the command line spells by leaving --fps out.
  function argumentsFromQuery(search) {
    const args = [];
    let pace = kDefaultPace;
    for (const [name, value] of new URLSearchParams(search)) {
      if (!kParameters.includes(name)) {
        return {error: `unknown parameter '${name}': the page takes ${kParameters.join(', ')}`};
      }
      if (name === 'fps' && value === '0') {
        pace = 0;
        continue;
      }
      args.push(`--${name}`, value);
      if (name === 'fps') pace = Number(value);
    }
    return {args, pace};
  }

  // Marks that a query may hold as they are; '#' and the rest are escaped.
  function encodeKeyList(keys) {
    return encodeURIComponent(keys).replace(/%2C/g, ',').replace(/%3A/g, ':');
  }

  // The current run as a link: its seed, the keys read so far with their
  // frames, and its frame limit and pace where they are not the defaults.
  function shareQuery(program) {
    const keysRead = program._particles_keys_read();
    if (keysRead === 0) return null;
    const parts = [`seed=${program._particles_seed() >>> 0}`];
    const keys = program.UTF8ToString(keysRead);
    if (keys !== '') parts.push(`keys=${encodeKeyList(keys)}`);
    const limit = program._particles_frame_limit();
    if (limit > 0) parts.push(`frames=${limit}`);
    const pace = program._particles_pace();
    if (pace !== kDefaultPace) parts.push(`fps=${pace}`);
    return parts.join('&');
  }

  function showError(text) {
    errorText.hidden = false;
    errorText.textContent += (errorText.textContent ? '\n' : '') + text;
  }

  function showConsoleLine(text) {
    consoleText.textContent += text + '\n';
  }

  // The largest whole number of device pixels per screen pixel that fits.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const stage = document.getElementById('stage');
    // Measured without the canvas, whose old size may have added scroll bars.
    canvas.style.width = canvas.style.height = '0';
    const factor = Math.max(1, Math.floor(Math.min(
        stage.clientWidth * ratio / kWidth, stage.clientHeight * ratio / kHeight)));
    canvas.style.width = `${kWidth * factor / ratio}px`;
    canvas.style.height = `${kHeight * factor / ratio}px`;
  }

  function choosePace(pace) {
    const value = String(pace);
    if (![...paceSelect.options].some((option) => option.value === value)) {
      paceSelect.add(new Option(`${value} frames/s`, value));
    }
    paceSelect.value = value;
  }

  // Enter and Space on a focused control work the control; every other key
  // goes on to the program.
  function keepControlKeys(event) {
    if ((event.key === 'Enter' || event.key === ' ') &&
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

  function wire(program) {
    for (const button of document.querySelectorAll('button[data-key]')) {
      button.addEventListener('click', () => program._particles_type_key(Number(button.dataset.key)));
    }
    paceSelect.addEventListener('change', () => {
      program._particles_set_pace(Number(paceSelect.value));
      paceSelect.blur();
    });
    document.getElementById('share').addEventListener('click', () => {
      const query = shareQuery(program);
      if (query === null) {
        showError('this run has read too many keys to share as a link');
        return;
      }
      shareLink.href = `${location.origin}${location.pathname}?${query}`;
      shareLink.textContent = shareLink.href;
      shareLink.hidden = false;
      if (navigator.clipboard) navigator.clipboard.writeText(shareLink.href).catch(() => {});
    });
    document.getElementById('new-run').addEventListener('click', () => {
      report.hidden = true;
      consoleText.textContent = '';
      shareLink.hidden = true;
      program._particles_new_run();
    });
    watch(program);
  }

  window.addEventListener('keydown', keepControlKeys, true);
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  const query = argumentsFromQuery(location.search);
  if (query.error) {
    showError(query.error);
    return;
  }
  choosePace(query.pace);
  // The page's tests and benchmark reach the program through this.
  window.particlesReady = createParticles({
    canvas,
    arguments: query.args,
    print: showConsoleLine,
    printErr: showError,
    onRuntimeInitialized() {
      if (query.pace === 0) this._particles_set_pace(0);
    },
    onRunEnded() {
      report.hidden = false;
      document.getElementById('new-run').focus();
    },
  }).then((program) => {
    window.particles = program;
    wire(program);
    return program;
  });
})();
