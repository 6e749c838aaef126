// Writes the page's service worker, sw.js, into the built page's folder:
// the list of the page's files and a version made from their contents,
// then the worker itself.
//   node web/make-worker.mjs DIST_FOLDER WORKER_SOURCE FILE...
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

export function workerSource(dist, source, files) {
  const hash = createHash('sha256');
  for (const file of files) {
    hash.update(`${file}\0`);
    hash.update(readFileSync(join(dist, file)));
  }
  hash.update(source);
  const version = hash.digest('hex').slice(0, 16);
  // The page answers at its folder's address as well as at index.html.
  const cached = ['./', ...files];
  return `'use strict';\nconst kVersion = '${version}';\n` +
      `const kFiles = ${JSON.stringify(cached)};\n${source}`;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dist, sourcePath, ...files] = process.argv.slice(2);
  if (!dist || !sourcePath || files.length === 0) {
    console.error('usage: node make-worker.mjs DIST_FOLDER WORKER_SOURCE FILE...');
    process.exit(2);
  }
  writeFileSync(join(dist, 'sw.js'), workerSource(dist, readFileSync(sourcePath, 'utf8'), files));
}
