// Writes FILE.br and FILE.gz beside each of the page's files, once, at
// build time, so that a server sends the smaller form that a browser takes
// (serve.mjs by Accept-Encoding; any static server that looks for them can
// do the same). Pictures are compressed already and get none; a stale
// form of a file that gets none is removed.
//   node web/compress.mjs DIST_FOLDER FILE...
import {readFileSync, rmSync, writeFileSync} from 'node:fs';
import {extname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

const kCompressed = new Set(['.png', '.gif', '.jpg', '.webp']);

export const kEncodings = [
  {suffix: '.br', name: 'br', compress: (bytes) => brotliCompressSync(bytes, {params: {
    [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
    [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
  }})},
  {suffix: '.gz', name: 'gzip', compress: (bytes) => gzipSync(bytes, {level: 9})},
];

export function compressFile(path) {
  const bytes = readFileSync(path);
  for (const {suffix, compress} of kEncodings) {
    const packed = kCompressed.has(extname(path)) ? null : compress(bytes);
    if (packed !== null && packed.length < bytes.length) {
      writeFileSync(path + suffix, packed);
    } else {
      rmSync(path + suffix, {force: true});
    }
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dist, ...files] = process.argv.slice(2);
  if (!dist || files.length === 0) {
    console.error('usage: node compress.mjs DIST_FOLDER FILE...');
    process.exit(2);
  }
  for (const file of files) compressFile(join(dist, file));
}
