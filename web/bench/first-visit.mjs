// A first visit on a slow link: the page loaded by a fresh browser through
// the DevTools protocol's throttling (2 s round trip, 50 KB/s each way),
// from the page's own server; the time from the start of the navigation to
// the first frame on the canvas; what the page received before it (as
// the browser counts it), and what the server sent for the whole visit,
// once the service worker has kept the page's files (its own fetches are
// not throttled: the protocol's throttling is the page's).
//   node web/bench/first-visit.mjs [--dist FOLDER] [--server SERVE.MJS] [TRIES]
// (default: the built page, web/serve.mjs, 3 tries; the median is shown).
// Another build and server measure the page as it was, for a comparison.
import {resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

import {distFolder, launchBrowser} from '../test/harness.mjs';

const kLatencyMs = 2000;
const kBytesPerSecond = 50000;

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at < 0 ? fallback : args.splice(at, 2)[1];
};
const dist = option('--dist', distFolder());
const serverModule = option('--server', new URL('../serve.mjs', import.meta.url).pathname);
const tries = Number(args[0] ?? 3);
const {startServer} = await import(pathToFileURL(resolve(serverModule)).href);

// The server's side of the visit: bytes written to every connection, and
// the responses finished.
function countSent(server) {
  const sent = {sockets: new Set(), responses: 0, closedBytes: 0};
  server.on('connection', (socket) => {
    sent.sockets.add(socket);
    socket.on('close', () => {
      sent.closedBytes += socket.bytesWritten;
      sent.sockets.delete(socket);
    });
  });
  server.on('request', (request, response) => response.on('finish', () => ++sent.responses));
  return () => ({
    bytes: sent.closedBytes + [...sent.sockets].reduce((sum, s) => sum + s.bytesWritten, 0),
    responses: sent.responses,
  });
}

async function visit(browser) {
  const server = await startServer({root: dist, port: 0});
  const sentSoFar = countSent(server);
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: kLatencyMs,
      downloadThroughput: kBytesPerSecond, uploadThroughput: kBytesPerSecond,
    });
    // What the page itself received, as the browser counts it (the
    // service worker's own fetches are not the page's, nor throttled).
    const received = {bytes: 0, responses: 0};
    cdp.on('Network.loadingFinished', ({encodedDataLength}) => {
      received.bytes += encodedDataLength;
      ++received.responses;
    });
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=1`, {waitUntil: 'commit'});
    const firstFrame = await page.waitForFunction(
        () => window.particles?._particles_browser_frames() > 0 && performance.now(),
        null, {polling: 'raf', timeout: 120000});
    const seconds = (await firstFrame.jsonValue()) / 1000;
    const before = {...received};
    // The whole visit: until the worker has installed and taken the page.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                               {polling: 100, timeout: 180000});
    const visitTotal = sentSoFar();
    return {seconds, before, visitTotal};
  } finally {
    await context.close();
    server.close();
  }
}

const browser = await launchBrowser();
const results = [];
try {
  for (let i = 0; i < tries; ++i) {
    const result = await visit(browser);
    console.log(`try ${i + 1}: first frame at ${result.seconds.toFixed(2)} s; the page received ` +
                `${result.before.bytes} bytes in ${result.before.responses} responses before it; ` +
                `the server sent ${result.visitTotal.bytes} bytes in ${result.visitTotal.responses} ` +
                `responses for the whole visit`);
    results.push(result);
  }
} finally {
  await browser.close();
}
const median = [...results].sort((a, b) => a.seconds - b.seconds)[Math.floor(results.length / 2)];
console.log(`${dist}: first frame at ${median.seconds.toFixed(2)} s (median of ${tries}; goal 5 s) ` +
            `at ${kLatencyMs} ms round trip and ${kBytesPerSecond / 1000} KB/s`);
