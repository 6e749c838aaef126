// The page's address as the program's arguments, and the current run back
// as an address that replays it.

export const kDefaultPace = 60;  // the program's own default on the page
// The address parameters: each is the command-line option of its name.
export const kParameters = ['seed', 'fps', 'frames', 'keys', 'effects'];

// The program's argv from the query string. fps=0 asks for no pace,
// which the command line spells by leaving --fps out.
export function argumentsFromQuery(search) {
  const args = [];
  let pace = kDefaultPace;
  for (const [name, value] of new URLSearchParams(search)) {
    if (!kParameters.includes(name)) {
      return {error: `the address's ${name}= is not one the page takes: ` +
          `it takes ${kParameters.map((p) => `${p}=`).join(', ')}`};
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

// The current run as a query: its seed, the keys read so far with their
// frames, and its frame limit, pace and starting effects where they are
// not the defaults.
export function shareQuery(program) {
  const keysRead = program._particles_keys_read();
  if (keysRead === 0) return null;
  const parts = [`seed=${program._particles_seed() >>> 0}`];
  const keys = program.UTF8ToString(keysRead);
  if (keys !== '') parts.push(`keys=${encodeKeyList(keys)}`);
  const limit = program._particles_frame_limit();
  if (limit > 0) parts.push(`frames=${limit}`);
  const effects = program.UTF8ToString(program._particles_start_effects());
  if (effects !== 'sfua') parts.push(`effects=${effects}`);
  const pace = program._particles_pace();
  if (pace !== kDefaultPace) parts.push(`fps=${pace}`);
  return parts.join('&');
}
