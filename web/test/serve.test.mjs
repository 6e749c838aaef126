// The page's server as the README starts it: a bad request gets a 400 and
// the server goes on serving; nothing outside its folder ever comes out,
// nor anything but a regular file; the longest share link is taken; and it
// says in one line why it cannot start.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, symlinkSync, truncateSync, utimesSync, writeFileSync} from 'node:fs';
import {request as httpRequest} from 'node:http';
import {brotliDecompressSync, gunzipSync} from 'node:zlib';
import {createServer} from 'node:net';
import {connect} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {once} from 'node:events';
import {fileURLToPath} from 'node:url';
import {after, before, describe, test} from 'node:test';

const kServer = fileURLToPath(new URL('../serve.mjs', import.meta.url));
const kSecret = 'beside the served folder';

// One request as written on the wire, byte for byte, and the status line's
// code and the body that come back.
async function request(port, line) {
  const socket = connect(port, '127.0.0.1');
  await once(socket, 'connect');
  // Written, not ended: a server may drop a request whose sender has gone.
  socket.write(Buffer.from(`${line}\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`, 'latin1'));
  const chunks = [];
  try {
    for await (const chunk of socket) chunks.push(chunk);
  } catch (error) {
    // A server refusing a request before reading all of it answers, then
    // resets the connection under the rest.
    if (error.code !== 'ECONNRESET' || chunks.length === 0) throw error;
  }
  const text = Buffer.concat(chunks).toString('latin1');
  return {status: Number(/^HTTP\/1\.1 (\d{3})/.exec(text)?.[1]), text};
}

describe('the page server', () => {
  let folder;
  let server;
  let port;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'particles-serve-'));
    mkdirSync(join(folder, 'page'));
    writeFileSync(join(folder, 'page', 'index.html'), '<!doctype html><title>page</title>');
    writeFileSync(join(folder, 'secret.txt'), kSecret);
    server = spawn(process.execPath, [kServer, '--port', '0', join(folder, 'page')],
                   {stdio: ['ignore', 'pipe', 'inherit']});
    const [line] = await once(server.stdout, 'data');
    port = Number(/:(\d+)\/$/m.exec(line.toString())[1]);
  });
  after(() => {
    server?.kill();
    rmSync(folder, {recursive: true, force: true});
  });

  const kLong = 'a'.repeat(5000);
  const kBad = [
    ['a lone %', 'GET /% HTTP/1.1', 400],
    ['a % without two hex digits', 'GET /%zzindex.html HTTP/1.1', 400],
    ['a cut UTF-8 sequence', 'GET /%E0%A4%A HTTP/1.1', 400],
    ['an invalid UTF-8 byte', 'GET /%FF HTTP/1.1', 400],
    ['.. in plain', 'GET /../secret.txt HTTP/1.1', 400],
    ['.. escaped', 'GET /%2e%2e/secret.txt HTTP/1.1', 400],
    ['.. escaped in capitals, deeper', 'GET /x/%2E%2E/%2E%2E/secret.txt HTTP/1.1', 400],
    ['.. with an escaped slash', 'GET /..%2fsecret.txt HTTP/1.1', 400],
    ['.. with backslashes', 'GET /%5c..%5csecret.txt HTTP/1.1', 400],
    ['an escaped NUL', 'GET /index.html%00.png HTTP/1.1', 400],
    ['a raw NUL', 'GET /index.html\0 HTTP/1.1', 400],
    ['a very long path', `GET /${kLong} HTTP/1.1`, 400],
    ['a request line past the longest share link', `GET /?keys=${'1:a,'.repeat(140000)} HTTP/1.1`, 431],
    ['no leading slash', 'GET index.html HTTP/1.1', 400],
    ['an address of another host', 'GET http://127.0.0.1/../secret.txt HTTP/1.1', 400],
    ['a method other than GET and HEAD', 'DELETE /index.html HTTP/1.1', 405],
    ['PUT', 'PUT /index.html HTTP/1.1', 405],
    ['CONNECT', 'CONNECT 127.0.0.1:22 HTTP/1.1', 405],
    ['a request line that is not HTTP', 'HELLO', 400],
  ];
  test('answers each bad request with its error, then still serves the page', async () => {
    for (const [what, line, wanted] of kBad) {
      const {status, text} = await request(port, line);
      assert.equal(status, wanted, what);
      assert.ok(!text.includes(kSecret), `${what}: nothing from outside the folder`);
    }
    assert.equal(server.exitCode, null, 'the server is still running');
    const good = await fetch(`http://127.0.0.1:${port}/?seed=7`);
    assert.equal(good.status, 200);
    assert.equal(good.headers.get('content-type'), 'text/html; charset=utf-8');
    assert.match(await good.text(), /<title>page<\/title>/);
    const missing = await fetch(`http://127.0.0.1:${port}/nothing.js`);
    assert.equal(missing.status, 404);
  });
});

describe('the page server and what is not a regular file of its folder', () => {
  let folder;
  let server;
  let port;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'particles-serve-'));
    mkdirSync(join(folder, 'page'));
    writeFileSync(join(folder, 'page', 'index.html'), '<!doctype html><title>page</title>');
    writeFileSync(join(folder, 'secret.txt'), kSecret);
    symlinkSync(join(folder, 'secret.txt'), join(folder, 'page', 'out.txt'));
    symlinkSync('/dev/zero', join(folder, 'page', 'zero.js'));
    symlinkSync('index.html', join(folder, 'page', 'inside.html'));
    execFileSync('mkfifo', [join(folder, 'page', 'fifo.js')]);
    server = spawn(process.execPath, [kServer, '--port', '0', join(folder, 'page')],
                   {stdio: ['ignore', 'pipe', 'inherit']});
    const [line] = await once(server.stdout, 'data');
    port = Number(/:(\d+)\/$/m.exec(line.toString())[1]);
  });
  after(() => {
    server?.kill();
    rmSync(folder, {recursive: true, force: true});
  });

  test('a link out, a link to /dev/zero and a FIFO are not found; the server goes on', async () => {
    for (const name of ['out.txt', 'zero.js', 'fifo.js', 'fifo.js', 'fifo.js', 'fifo.js', 'fifo.js']) {
      const {status, text} = await request(port, `GET /${name} HTTP/1.1`);
      assert.equal(status, 404, `${name}: ${text}`);
      assert.ok(!text.includes(kSecret), `${name}: nothing from outside the folder`);
    }
    const inside = await fetch(`http://127.0.0.1:${port}/inside.html`);
    assert.equal(inside.status, 200, 'a link within the folder is served');
    assert.match(await inside.text(), /<title>page<\/title>/);
  });

  // 10,000 keys, each at the largest frame and with the longest name.
  test('takes the longest link the page shares in its query', async () => {
    const keys = Array(10000).fill('9223372036854775807:%23255').join(',');
    const {status} = await request(port, `GET /?seed=4294967295&keys=${keys}&frames=9223372036854775807&fps=1000000 HTTP/1.1`);
    assert.equal(status, 200);
  });
});

// One request by node's own client, its headers given; the status, the
// headers and the body's bytes as they came (never decoded).
function rawGet(port, path, {method = 'GET', headers = {}} = {}) {
  return new Promise((done, fail) => {
    const asked = httpRequest({host: '127.0.0.1', port, path, method, headers}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => done({status: response.statusCode, headers: response.headers,
                                     body: Buffer.concat(chunks)}));
    });
    asked.on('error', fail);
    asked.end();
  });
}

describe('the page server and compressed files', () => {
  let folder;
  let server;
  let port;
  const text = 'let particles = 1;\n'.repeat(2000);
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'particles-serve-'));
    writeFileSync(join(folder, 'page.js'), text);
    // compress.mjs writes the two forms, as the build does.
    execFileSync(process.execPath, [fileURLToPath(new URL('../compress.mjs', import.meta.url)), folder,
                                    'page.js']);
    writeFileSync(join(folder, 'plain.css'), 'body {}\n');
    writeFileSync(join(folder, 'stale.js'), 'the new file\n'.repeat(100));
    writeFileSync(join(folder, 'stale.js.gz'), 'the old file, compressed');
    utimesSync(join(folder, 'stale.js.gz'), new Date(0), new Date(0));
    // A file far larger than memory would hold whole, and than 2 GB.
    writeFileSync(join(folder, 'large.bin'), '');
    truncateSync(join(folder, 'large.bin'), 3 * 1024 ** 3);
    server = spawn(process.execPath, [kServer, '--port', '0', folder], {stdio: ['ignore', 'pipe', 'inherit']});
    const [line] = await once(server.stdout, 'data');
    port = Number(/:(\d+)\/$/m.exec(line.toString())[1]);
  });
  after(() => {
    server?.kill();
    rmSync(folder, {recursive: true, force: true});
  });

  const kAsked = [
    ['Chromium\'s', 'gzip, deflate, br, zstd', 'br'],
    ['gzip only', 'gzip', 'gzip'],
    ['br refused by q=0', 'br;q=0, gzip;q=0.5', 'gzip'],
    ['any by *', '*', 'br'],
    ['none taken', 'identity', undefined],
    ['no header', null, undefined],
  ];
  test('sends the form the browser takes, with its length and Vary', async () => {
    for (const [what, accept, wanted] of kAsked) {
      const headers = accept === null ? {} : {'Accept-Encoding': accept};
      for (const method of ['GET', 'HEAD']) {
        const {status, headers: got, body} = await rawGet(port, '/page.js', {method, headers});
        assert.equal(status, 200, what);
        assert.equal(got['content-encoding'], wanted, `${what} ${method}`);
        assert.equal(got.vary, 'Accept-Encoding', what);
        assert.equal(got['content-type'], 'text/javascript; charset=utf-8', what);
        if (method === 'HEAD') {
          assert.equal(body.length, 0);
          continue;
        }
        assert.equal(Number(got['content-length']), body.length, `${what}: the length sent`);
        const decoded = wanted === 'br' ? brotliDecompressSync(body) : wanted === 'gzip' ? gunzipSync(body) : body;
        assert.equal(decoded.toString(), text, what);
        if (wanted) assert.ok(body.length < text.length / 10, `${what}: ${body.length} bytes`);
      }
    }
  });

  test('a HEAD gets the same length as the GET', async () => {
    for (const accept of ['br', 'gzip', 'identity']) {
      const head = await rawGet(port, '/page.js', {method: 'HEAD', headers: {'Accept-Encoding': accept}});
      const get = await rawGet(port, '/page.js', {headers: {'Accept-Encoding': accept}});
      assert.equal(head.headers['content-length'], String(get.body.length), accept);
    }
  });

  test('a file without compressed forms, or with one older than itself, goes as it is', async () => {
    for (const [path, body] of [['/plain.css', 'body {}\n'], ['/stale.js', 'the new file\n'.repeat(100)]]) {
      const got = await rawGet(port, path, {headers: {'Accept-Encoding': 'gzip, br'}});
      assert.equal(got.headers['content-encoding'], undefined, path);
      assert.equal(got.body.toString(), body, path);
    }
  });

  test('a 3 GB file: HEAD tells its size, GET streams it from the start', async () => {
    const head = await rawGet(port, '/large.bin', {method: 'HEAD'});
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], String(3 * 1024 ** 3));
    const first = await new Promise((done, fail) => {
      const asked = httpRequest({host: '127.0.0.1', port, path: '/large.bin'}, (response) => {
        response.once('data', (chunk) => {
          done({status: response.statusCode, length: response.headers['content-length'], chunk});
          response.destroy();
        });
      });
      asked.on('error', fail);
      asked.end();
    });
    assert.equal(first.status, 200);
    assert.equal(first.length, String(3 * 1024 ** 3));
    assert.ok(first.chunk.length > 0 && first.chunk.every((byte) => byte === 0));
    const good = await fetch(`http://127.0.0.1:${port}/plain.css`);
    assert.equal(good.status, 200, 'the server goes on');
  });
});

// The server started as the README says, with what stops it from starting.
async function startFails(args) {
  const child = spawn(process.execPath, [kServer, ...args], {stdio: ['ignore', 'pipe', 'pipe']});
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const [status] = await once(child, 'exit');
  return {status, errors};
}

describe('the page server cannot start', () => {
  let folder;
  let busy;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'particles-serve-'));
    writeFileSync(join(folder, 'file.txt'), 'a file');
    busy = createServer();
    busy.listen(0, '127.0.0.1');
    await once(busy, 'listening');
  });
  after(() => {
    busy?.close();
    rmSync(folder, {recursive: true, force: true});
  });

  const cases = () => [
    ['a port that is not a number', ['--port', 'abc', folder], 2, /^serve\.mjs: --port: expected a port number from 0 to 65535, got 'abc'$/],
    ['a port past 65535', ['--port', '70000', folder], 2, /^serve\.mjs: --port: expected a port number .*, got '70000'$/],
    ['no port after --port', ['--port'], 2, /^serve\.mjs: --port: expected a port number .*, got ''$/],
    ['a busy port', ['--port', String(busy.address().port), folder], 1, /^serve\.mjs: port \d+ is in use$/],
    ['a folder that does not exist', ['--port', '0', join(folder, 'none')], 1, /^serve\.mjs: no such folder: .*none$/],
    ['a file for the folder', ['--port', '0', join(folder, 'file.txt')], 1, /^serve\.mjs: not a folder: .*file\.txt$/],
  ];
  test('a bad or busy port and a missing folder: one clear line and a non-zero status', async () => {
    for (const [what, args, wanted, line] of cases()) {
      const {status, errors} = await startFails(args);
      assert.equal(status, wanted, what);
      assert.equal(errors.split('\n').filter(Boolean).length, 1, `${what}: one line, not ${errors}`);
      assert.match(errors.trim(), line, what);
    }
  });
});
