// The picture's shown size, worked out by hand for each kind of space, as
// the page's layout gives it and as the browser tests expect it; no
// browser needed.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {shownSize} from '../fit.js';
import {expectedSize} from './layout-support.mjs';

const kCases = [
  // A whole scale of 2 or more, whatever it leaves: 2.03 fits.
  {space: [1300, 1050, 1], shown: [1280, 960], canvas: [640, 480]},
  // 1.46 fits; a whole 1 would leave under 90% of it, so the largest 4:3.
  {space: [1000, 700, 1], shown: [2800 / 3, 700], canvas: [640, 480]},
  // 1.09 fits; a whole 1 keeps over 90% of it.
  {space: [700, 530, 1], shown: [640, 480], canvas: [640, 480]},
  // 1.69 device pixels fit at 2.75 a CSS pixel: the full width.
  {space: [393, 600, 2.75], shown: [393, 294.75], canvas: [640, 480]},
  // Under one device pixel per screen pixel: the whole device pixels that
  // fit, 266.67 x 200 cut down to 266 x 200.
  {space: [300, 200, 1], shown: [266, 200], canvas: [266, 200]},
  // 0.625 fits at 2 device pixels a CSS pixel: 400 x 300 of them.
  {space: [200, 150, 2], shown: [200, 150], canvas: [400, 300]},
];

const near = (actual, wanted) => actual.every((v, i) => Math.abs(v - wanted[i]) < 1e-9);

for (const {space, shown, canvas} of kCases) {
  test(`in ${space[0]} x ${space[1]} CSS px at ${space[2]} the picture shows at ${shown.join(' x ')}`, () => {
    const size = shownSize(...space);
    assert.ok(near([size.width, size.height], shown), `shownSize: ${size.width} x ${size.height}`);
    assert.deepEqual([size.canvas.width, size.canvas.height], canvas);
    const expected = expectedSize(...space);
    assert.ok(near(expected, shown), `expectedSize: ${expected.join(' x ')}`);
  });
}
