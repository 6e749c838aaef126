// Writes the page's service worker, sw.js, into the built page's folder:
// the page's files with the SHA-256 of each, and a version made from them,
// then the worker itself.
//   node web/make-worker.mjs DIST_FOLDER WORKER_SOURCE FILE...
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

export function workerSource(dist, source, files) {
  const digests = {};
  const version = createHash('sha256');
  for (const file of files) {
    digests[file] = createHash('sha256').update(readFileSync(join(dist, file))).digest('hex');
    version.update(`${file}\0${digests[file]}\0`);
  }
  version.update(source);
  return `'use strict';\nconst kVersion = '${version.digest('hex').slice(0, 16)}';\n` +
      `const kFiles = ${JSON.stringify(digests)};\n${source}`;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dist, sourcePath, ...files] = process.argv.slice(2);
  if (!dist || !sourcePath || files.length === 0) {
    console.error('usage: node make-worker.mjs DIST_FOLDER WORKER_SOURCE FILE...');
    process.exit(2);
  }
  writeFileSync(join(dist, 'sw.js'), workerSource(dist, readFileSync(sourcePath, 'utf8'), files));
}
