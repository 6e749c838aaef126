// The page's address as the program's arguments, and the current run back
// as an address that replays it.

export const kDefaultPace = 60;  // the program's own default on the page
export const kLongestPace = 1000000;  // as the command line's --fps
// The address parameters: each is the command-line option of its name.
export const kParameters = ['seed', 'fps', 'frames', 'keys', 'effects'];
// A link longer than this carries its keys in the fragment, which no
// server ever sees, so that no server's limit on a request refuses it.
export const kLongestQuery = 2000;

// The parameters of an address: its query, then its fragment, which holds
// the keys of a long run's link (`#keys=...`).
function addressParameters(search, hash) {
  const fragment = (hash ?? '').replace(/^#/, '');
  return [...new URLSearchParams(search), ...(fragment ? new URLSearchParams(fragment) : [])];
}

function describeValue(value) {
  return JSON.stringify(value.length > 60 ? `${value.slice(0, 60)}…` : value).slice(1, -1);
}

// The program's argv from the address. fps=0 asks for no pace, which the
// command line spells by leaving --fps out. What the program cannot be
// told (a NUL ends a C string) or the page must know itself (the pace, for
// its list) is checked here; the program checks the rest.
export function argumentsFromQuery(search, hash = '') {
  const args = [];
  let pace = kDefaultPace;
  for (const [name, value] of addressParameters(search, hash)) {
    if (!kParameters.includes(name)) {
      return {error: `the address's ${name}= is not one the page takes: ` +
          `it takes ${kParameters.map((p) => `${p}=`).join(', ')}`};
    }
    const control = /[\0-\x1f\x7f]/.exec(value);
    if (control) {
      const escape = `%${control[0].charCodeAt(0).toString(16).padStart(2, '0').toUpperCase()}`;
      return {error: `the address's ${name}= is wrong: it holds the control character ${escape}, ` +
          `got '${describeValue(value)}'`};
    }
    if (name === 'fps') {
      // Digits only, of any length, as the command line reads them.
      if (!/^\d+$/.test(value) || BigInt(value) > BigInt(kLongestPace)) {
        return {error: `the address's fps= is wrong: expected 0 (no pace) or a whole number ` +
            `of frames a second up to ${kLongestPace}, got '${describeValue(value)}'`};
      }
      pace = Number(value);
      if (pace === 0) continue;
      args.push('--fps', String(pace));
      continue;
    }
    args.push(`--${name}`, value);
  }
  return {args, pace};
}

// The program's complaint about an option, "particles: --seed: expected
// ...", told in the address's own terms ("seed=" for "--seed"), or null
// when the complaint is not about one of the address's parameters.
export function addressComplaint(line) {
  const match = /^particles: --(\w+): (.*)$/s.exec(line);
  if (!match || !kParameters.includes(match[1])) return null;
  const rest = match[2].replace(/--(\w+)/g, (whole, name) =>
    kParameters.includes(name) ? `${name}=` : whole);
  return `the address's ${match[1]}= is wrong: ${rest}`;
}

// Marks that a query may hold as they are; '#' and the rest are escaped.
function encodeKeyList(keys) {
  return encodeURIComponent(keys).replace(/%2C/g, ',').replace(/%3A/g, ':');
}

// The current run as the command line's options: its seed, the keys read
// so far with their frames, and its frame limit (as text, exact to
// 2^63 - 1; '0' for none), pace and starting effects where they are not
// the defaults (pace 0: none). Null when it read too many keys to name.
export function currentRun(program) {
  const keysRead = program._particles_keys_read();
  if (keysRead === 0) return null;
  return {
    seed: program._particles_seed() >>> 0,
    keys: program.UTF8ToString(keysRead),
    frames: program.UTF8ToString(program._particles_frame_limit()),
    pace: program._particles_pace(),
    effects: program.UTF8ToString(program._particles_start_effects()),
  };
}

// A run as the address that replays it: its query, and for a run whose
// link would be long, a fragment that holds its keys. Null for none.
export function runAddress(run) {
  if (run === null) return null;
  const keys = run.keys !== '' ? `keys=${encodeKeyList(run.keys)}` : null;
  const rest = [];
  if (run.frames !== '0') rest.push(`frames=${run.frames}`);
  if (run.pace !== kDefaultPace) rest.push(`fps=${run.pace}`);
  if (run.effects !== '') rest.push(`effects=${run.effects}`);
  const whole = [`seed=${run.seed}`, ...(keys ? [keys] : []), ...rest].join('&');
  if (keys === null || whole.length <= kLongestQuery) return `?${whole}`;
  return `?${[`seed=${run.seed}`, ...rest].join('&')}#${keys}`;
}

// The current run as an address (runAddress), or null.
export function shareAddress(program) {
  return runAddress(currentRun(program));
}
