// A small static server for the built page, on this machine only:
//   node web/serve.mjs [--port N] [FOLDER]    (default: 8000, web/dist)
// Serves .wasm as application/wasm, which the browser needs to compile it
// while it downloads. A request it cannot make sense of gets a 400 and the
// server goes on.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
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
  let body;
  try {
    body = await readFile(file);
  } catch {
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

// Resolves with the listening server; port 0 picks a free one.
export function startServer({root, port = 8000, host = '127.0.0.1'}) {
  const base = resolve(root);
  const server = createServer((request, response) => {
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

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let port = 8000;
  let root = fileURLToPath(new URL('dist/', import.meta.url));
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else root = args[i];
  }
  const server = await startServer({root, port});
  const {address, port: bound} = server.address();
  console.log(`serving ${root} at http://${address}:${bound}/`);
}
