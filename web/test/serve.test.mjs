// The page's server as the README starts it: a bad request gets a 400 and
// the server goes on serving; nothing outside its folder ever comes out.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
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
  socket.end(Buffer.from(`${line}\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`, 'latin1'));
  const chunks = [];
  for await (const chunk of socket) chunks.push(chunk);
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
    ['a path past the header limit', `GET /${kLong.repeat(4)} HTTP/1.1`, 431],
    ['no leading slash', 'GET index.html HTTP/1.1', 400],
    ['an address of another host', 'GET http://127.0.0.1/../secret.txt HTTP/1.1', 400],
    ['a method other than GET and HEAD', 'DELETE /index.html HTTP/1.1', 405],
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
