// Writes spreadShadow.png: the spread's drop shadow (CSS `0 14px 44px #00000080` around a box with 4 px
// corners) as a nine-slice border image. The blur is the Gaussian CSS specifies (sigma = half the blur
// radius), cut at 3 sigma; a sharp box blurred that way is the product of two one-sided edge profiles, so
// the slices stretch without a seam. Run with node when the shadow's look changes.
import { writeFileSync } from "node:fs";
import { crc32, deflateSync } from "node:zlib";

const SIGMA = 22; // blur radius 44 px
const DY = 14; // the shadow's downward offset
const ALPHA = 0.5; // #00000080
const RADIUS = 4; // the spread's corners
const REACH = 3 * SIGMA; // how far the shadow reaches past its box
// the image's box: REACH from its left, right and shadow top, stretched along its 1 px middle row and column
const SIZE = 4 * REACH + 1;
const box = { left: REACH, right: SIZE - REACH, top: REACH - DY, bottom: SIZE - REACH - DY };

/** The standard normal distribution function (Abramowitz and Stegun 7.1.26, error under 1.5e-7). */
function phi(z) {
  const x = Math.abs(z) / Math.SQRT2;
  const t = 1 / (1 + 0.3275911 * x);
  const erf = 1 - ((((1.061405429 * t - 1.453152027) * t + 1.421413741) * t - 0.284496735) * t + 0.254829592) * t * Math.exp(-x * x);
  return z >= 0 ? (1 + erf) / 2 : (1 - erf) / 2;
}

/** Coverage of the blurred shadow along one axis at pixel centre `c`, the shadow spanning [a, b). */
const profile = (c, a, b, mid) => (c <= mid ? phi((c - a) / SIGMA) : phi((b - c) / SIGMA));

/** Inside the box with its rounded corners (where a box shadow is not painted). */
function insideBox(x, y) {
  if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
  const cx = Math.min(Math.max(x, box.left + RADIUS), box.right - RADIUS);
  const cy = Math.min(Math.max(y, box.top + RADIUS), box.bottom - RADIUS);
  return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS * RADIUS;
}

const mid = 2 * REACH;
const rows = Buffer.alloc(SIZE * (1 + 2 * SIZE));
for (let y = 0; y < SIZE; y++) {
  const row = y * (1 + 2 * SIZE);
  const py = profile(y + 0.5, box.top + DY, box.bottom + DY, mid + 0.5);
  for (let x = 0; x < SIZE; x++) {
    const a = insideBox(x + 0.5, y + 0.5) ? 0 : ALPHA * py * profile(x + 0.5, box.left, box.right, mid + 0.5);
    rows[row + 1 + 2 * x + 1] = Math.round(255 * a); // grey 0, alpha a
  }
}

const chunk = (type, data) => {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "ascii");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
};
const header = Buffer.alloc(13);
header.writeUInt32BE(SIZE, 0);
header.writeUInt32BE(SIZE, 4);
header[8] = 8; // bits per channel
header[9] = 4; // grey with alpha
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk("IHDR", header),
  chunk("IDAT", deflateSync(rows, { level: 9 })),
  chunk("IEND", Buffer.alloc(0)),
]);
writeFileSync(new URL("./spreadShadow.png", import.meta.url), png);
console.log(`spreadShadow.png: ${SIZE}×${SIZE}, ${png.length} bytes; slices ${mid} px, outset top ${box.top} right ${SIZE - box.right} bottom ${SIZE - box.bottom} left ${box.left}`);
