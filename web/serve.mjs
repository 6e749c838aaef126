// A small static server for the built page, on this machine only:
//   node web/serve.mjs [--port N] [FOLDER]    (default: 8000, web/dist)
// Serves .wasm as application/wasm, which the browser needs to compile it
// while it downloads. A request it cannot make sense of gets a 400 and the
// server goes on. Only regular files inside the folder are served: a link
// that leads out of it, a device or a FIFO is not found.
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

function answer(response, status, text) {
  response.writeHead(status, {'Content-Type': 'text/plain; charset=utf-8'}).end(`${text}\n`);
}

async function serve(base, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.setHeader('Allow', 'GET, HEAD');
    answer(response, 405, 'only GET and HEAD');
    return;
  }
  const rawPath = (request.url ?? '').split(/[?#]/, 1)[0];
  const file = fileForPath(base, rawPath);
  if (file === null) {
    answer(response, 400, 'bad request');
    return;
  }
  const body = await regularFileInside(base, file);
  if (body === null) {
    answer(response, 404, 'not found');
    return;
  }
  response.writeHead(200, {
    'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream',
    'Content-Length': body.length,
    'Cache-Control': 'no-cache',
  });
  response.end(request.method === 'HEAD' ? undefined : body);
}

// The contents of `file` when it is a regular file whose real path, links
// followed, is inside `base` (itself a real path); else null. Opened
// without waiting (a FIFO would block a reader thread for good) and then
// checked, so that what is read is what was checked.
async function regularFileInside(base, file) {
  let handle;
  try {
    const real = await realpath(file);
    if (!real.startsWith(base + sep)) return null;
    handle = await open(real, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOCTTY);
    if (!(await handle.stat()).isFile()) return null;
    return await handle.readFile();
  } catch {
    return null;
  } finally {
    await handle?.close();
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
