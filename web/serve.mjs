// A small static server for the built page, on this machine only:
//   node web/serve.mjs [--port N] [FOLDER]    (default: 8000, web/dist)
// Serves .wasm as application/wasm, which the browser needs to compile it
// while it downloads, and a file's .br or .gz beside it (web/compress.mjs
// writes them at build time) to a browser that takes that encoding. A
// request it cannot make sense of gets a 400 and the server goes on. Only
// regular files inside the folder are served: a link that leads out of
// it, a device or a FIFO is not found. Files are streamed, of any size,
// with their length; HEAD gets the same headers from the file's size.
//
// Not a library's server: http-server, the best kept of them, follows a
// link out of the folder (it checks the path as written, not where it
// leads) and opens a FIFO as a file, which holds a reader for good.
import {constants} from 'node:fs';
import {createServer} from 'node:http';
import {open, realpath, stat} from 'node:fs/promises';
import {extname, join, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};
// Far longer than any of the page's own paths.
const kLongestPath = 1024;
// The request line and headers: room for the longest link the page has
// ever shared in its query, 10,000 keys of the longest frame numbers.
export const kLongestRequest = 512 * 1024;

// The file a request's path names under `base`, or null when the path is
// malformed, too long, holds a NUL or a backslash, or climbs with "..". 
export function fileForPath(base, rawPath) {
  if (rawPath.length > kLongestPath || !rawPath.startsWith('/')) return null;
  let path;
  try {
    path = decodeURIComponent(rawPath);
  } catch {
    return null;
  }
  const segments = path.split('/');
  if (/[\0\\]/.test(path) || segments.includes('..')) return null;
  const file = join(base, path.endsWith('/') ? `${path}index.html` : path);
  return file === base || file.startsWith(base + sep) ? file : null;
}

function answer(response, status, text, headers = {}) {
  response.writeHead(status, {'Content-Type': 'text/plain; charset=utf-8', ...headers})
      .end(`${text}\n`);
}

// The encodings a request's Accept-Encoding takes, by the q-values it gives
// (none given: any of them; q=0: refused).
export function acceptedEncodings(header) {
  const taken = new Map();
  for (const part of (header ?? '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    if (name === '') continue;
    const q = parameters.map((p) => /^\s*q=([\d.]+)\s*$/.exec(p)).find(Boolean);
    taken.set(name, q ? Number(q[1]) : 1);
  }
  const weight = (name) => taken.get(name) ?? taken.get('*') ?? 0;
  return kEncodings.filter((name) => weight(name) > 0);
}

// The forms a file may be sent in, smallest first: what compress.mjs
// writes beside it.
const kEncodings = ['br', 'gzip'];
const kSuffixes = {br: '.br', gzip: '.gz'};

async function serve(base, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    answer(response, 405, 'only GET and HEAD', {Allow: 'GET, HEAD'});
    return;
  }
  const rawPath = (request.url ?? '').split(/[?#]/, 1)[0];
  const file = fileForPath(base, rawPath);
  if (file === null) {
    answer(response, 400, 'bad request');
    return;
  }
  const real = await realInside(base, file);
  if (real === null) {
    answer(response, 404, 'not found');
    return;
  }
  const plain = await openRegularFile(base, real);
  if (plain === null) {
    answer(response, 404, 'not found');
    return;
  }
  // The first form the browser takes that is there and not older than the
  // file (a file changed since the build has no compressed form), else the
  // file itself.
  let body = plain;
  let encoding = null;
  for (const name of acceptedEncodings(request.headers['accept-encoding'])) {
    const packed = await openRegularFile(base, `${real}${kSuffixes[name]}`);
    if (packed !== null && packed.modified >= plain.modified) {
      await plain.handle.close();
      body = packed;
      encoding = name;
      break;
    }
    await packed?.handle.close();
  }
  try {
    response.writeHead(200, {
      'Content-Type': kTypes[extname(real)] ?? 'application/octet-stream',
      'Content-Length': body.size,
      'Cache-Control': 'no-cache',
      'Vary': 'Accept-Encoding',
      ...(encoding ? {'Content-Encoding': encoding} : {}),
    });
  } catch (error) {
    await body.handle.close();
    throw error;
  }
  if (request.method === 'HEAD' || body.size === 0) {
    await body.handle.close();
    response.end();
    return;
  }
  // Streamed: a large file is never held whole, and a reader who goes away
  // closes the file.
  const stream = body.handle.createReadStream({autoClose: true});
  stream.on('error', () => response.destroy());
  response.on('close', () => stream.destroy());
  stream.pipe(response);
}

// The real path of `file`, links followed, when it is inside `base`
// (itself a real path); else null.
async function realInside(base, file) {
  try {
    const real = await realpath(file);
    return real.startsWith(base + sep) ? real : null;
  } catch {
    return null;
  }
}

// `file` opened, with its size, when it is a regular file whose real path
// is inside `base`; else null. Opened without waiting (a FIFO would block
// a reader thread for good) and then checked, so that what is sent is
// what was checked.
async function openRegularFile(base, file) {
  let handle;
  try {
    const real = await realpath(file);
    if (!real.startsWith(base + sep)) return null;
    handle = await open(real, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOCTTY);
    const facts = await handle.stat();
    if (!facts.isFile()) {
      await handle.close();
      return null;
    }
    return {handle, size: facts.size, modified: facts.mtimeMs};
  } catch {
    await handle?.close();
    return null;
  }
}

// Resolves with the listening server; port 0 picks a free one. Rejects
// when the folder is not one, or the port cannot be had.
export async function startServer({root, port = 8000, host = '127.0.0.1'}) {
  const base = await realpath(resolve(root));
  if (!(await stat(base)).isDirectory()) {
    throw Object.assign(new Error(`${root} is not a folder`), {code: 'ENOTDIR'});
  }
  const server = createServer({maxHeaderSize: kLongestRequest}, (request, response) => {
    serve(base, request, response).catch(() => {
      if (!response.headersSent) answer(response, 500, 'server error');
      else response.destroy();
    });
  });
  // Node hands CONNECT to this event, not to the requests; unanswered, the
  // connection would just close.
  server.on('connect', (request, socket) => {
    const text = 'only GET and HEAD\n';
    socket.end(`HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD\r\n` +
               `Content-Type: text/plain; charset=utf-8\r\nContent-Length: ${text.length}\r\n` +
               `Connection: close\r\n\r\n${text}`);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => done(server));
  });
}

// The command line's one line for each way the server cannot start.
function startFailure(error, root, port) {
  switch (error.code) {
    case 'ENOENT':
      return `no such folder: ${root}`;
    case 'ENOTDIR':
      return `not a folder: ${root}`;
    case 'EACCES':
      return error.syscall === 'listen' ? `port ${port}: permission denied`
                                        : `cannot read the folder ${root}: permission denied`;
    case 'EADDRINUSE':
      return `port ${port} is in use`;
    case 'EADDRNOTAVAIL':
      return `cannot listen on this machine's address 127.0.0.1`;
    default:
      return error.message;
  }
}

function fail(line, status) {
  console.error(`serve.mjs: ${line}`);
  process.exit(status);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let port = 8000;
  let root = null;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') {
      const value = args[++i];
      if (value === undefined || !/^\d{1,5}$/.test(value) || Number(value) > 65535) {
        fail(`--port: expected a port number from 0 to 65535, got '${value ?? ''}'`, 2);
      }
      port = Number(value);
    } else if (args[i].startsWith('-') || root !== null) {
      fail(`unexpected '${args[i]}': usage: node serve.mjs [--port N] [FOLDER]`, 2);
    } else {
      root = args[i];
    }
  }
  root ??= fileURLToPath(new URL('dist/', import.meta.url));
  let server;
  try {
    server = await startServer({root, port});
  } catch (error) {
    fail(startFailure(error, root, port), 1);
  }
  const {address, port: bound} = server.address();
  console.log(`serving ${root} at http://${address}:${bound}/`);
}
