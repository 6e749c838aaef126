// Save GIF: the run so far (or the whole run, once it has ended) replayed
// in a worker by the program compiled for it, which posts back the GIF
// that `particles --record` writes for the same run, in pieces. The pieces
// become Blobs as they come, so that the file is held once, by the
// browser, which may keep a large one on disk; the worker's module holds
// one piece at a time.
import {currentRun, kDefaultPace, runAddress} from './address.js';

// The longest run the page saves: its GIF takes some 1.7 GB. A longer run
// is better recorded by the program itself.
export const kLongestSave = 1000000;

const box = document.getElementById('gif-box');
const message = document.getElementById('gif-message');
const progress = document.getElementById('gif-progress');
const cancel = document.getElementById('gif-cancel');
const download = document.getElementById('gif-download');
const shareFile = document.getElementById('gif-share');
const command = document.getElementById('gif-command');

let job = null;        // the encoding under way: {worker}
let savedUrl = null;   // the object URL of the last file made
let savedFile = null;

// A word for the shell: as it is when it holds nothing the shell reads.
function shellWord(word) {
  return /^[\w.:,/=+-]+$/.test(word) ? word : `'${word.replace(/'/g, `'\\''`)}'`;
}

function fileName(seed, frames) {
  return `particles-seed-${seed}-frames-${frames}.gif`;
}

// The run to save as the command line's options: the frames so far, or,
// once it has ended, the run its share link names.
function runToSave(program) {
  const run = currentRun(program);
  if (run === null) return null;
  const running = program._particles_running() !== 0;
  const frames = running ? String(program._particles_frame()) : run.frames;
  const options = ['--seed', String(run.seed)];
  if (frames !== '0') options.push('--frames', frames);
  if (run.keys !== '') options.push('--keys', run.keys);
  if (run.effects !== '') options.push('--effects', run.effects);
  // The recording's delays are for 60 frames a second unless told
  // otherwise, as the share link's are: --fps only for another pace.
  if (run.pace !== 0 && run.pace !== kDefaultPace) options.push('--fps', String(run.pace));
  return {
    run: {...run, frames},
    options,
    seed: run.seed,
    length: program._particles_frame(),  // frames the file will hold
  };
}

function nativeCommand(save) {
  const name = fileName(save.seed, save.length);
  return ['particles', '--display', 'headless', ...save.options, '--record', name]
      .map(shellWord).join(' ');
}

function showBox(text, {working = false, ready = false, commandText = null} = {}) {
  box.hidden = false;
  message.textContent = text;
  progress.hidden = !working;
  cancel.hidden = !working;
  download.hidden = !ready;
  shareFile.hidden = !ready || !canShareFile(savedFile);
  command.hidden = commandText === null;
  command.textContent = commandText ?? '';
}

function canShareFile(file) {
  return file !== null && typeof navigator.canShare === 'function' &&
      navigator.share !== undefined && navigator.canShare({files: [file]});
}

function stop() {
  if (job !== null) {
    job.worker.terminate();
    job = null;
  }
}

function forget() {
  if (savedUrl !== null) URL.revokeObjectURL(savedUrl);
  savedUrl = null;
  savedFile = null;
}

function finished(seed, frames, pieces) {
  stop();
  savedFile = new File(pieces, fileName(seed, frames), {type: 'image/gif'});
  savedUrl = URL.createObjectURL(savedFile);
  download.href = savedUrl;
  download.download = savedFile.name;
  download.textContent = `Download ${savedFile.name}`;
  const megabytes = (savedFile.size / 1e6).toFixed(savedFile.size < 1e7 ? 1 : 0);
  showBox(`GIF saved (${megabytes} MB):`, {ready: true});
  download.click();
}

// Starts the encoding, or says why it cannot.
export function saveGif(program) {
  if (job !== null) return;
  forget();
  const save = runToSave(program);
  if (save === null) {
    showBox('this run has read too many keys to save as a GIF');
    return;
  }
  if (save.length === 0) {
    showBox('nothing to save yet: the run has not drawn a frame');
    return;
  }
  if (save.length > kLongestSave) {
    showBox(`this run has ${save.length} frames, more than the ${kLongestSave} the page saves ` +
            `as a GIF. The program records it (link: ${location.origin}${location.pathname}` +
            `${runAddress(save.run)}) with:`, {commandText: nativeCommand(save)});
    return;
  }
  const pieces = [];
  const worker = new Worker('gif-worker.js');
  job = {worker};
  progress.max = save.length;
  progress.value = 0;
  showBox(`Saving GIF of ${save.length} frames…`, {working: true});
  worker.onmessage = ({data}) => {
    if (job?.worker !== worker) return;
    if (data.piece) {
      pieces.push(new Blob([data.piece]));
    } else if (data.progress !== undefined) {
      progress.value = data.progress;
      message.textContent = `Saving GIF of ${save.length} frames: ` +
          `${Math.floor(100 * data.progress / save.length)}%`;
    } else if (data.done !== undefined) {
      finished(save.seed, data.done, pieces);
    } else if (data.failed !== undefined) {
      stop();
      showBox(`the GIF could not be made: ${data.failed}`);
    }
  };
  worker.onerror = (event) => {
    if (job?.worker !== worker) return;
    stop();
    showBox(`the GIF could not be made: ${event.message || 'the worker failed'}`);
  };
  worker.postMessage({args: save.options});
}

export function wireSaveGif(program) {
  document.getElementById('save-gif').addEventListener('click', () => saveGif(program));
  cancel.addEventListener('click', () => {
    stop();
    box.hidden = true;
  });
  document.getElementById('gif-close').addEventListener('click', () => {
    stop();
    box.hidden = true;
  });
  shareFile.addEventListener('click', () => {
    if (savedFile === null) return;
    navigator.share({files: [savedFile], title: savedFile.name}).catch(() => {});
  });
}
