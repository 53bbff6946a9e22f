// QR Code encoder for the links printed on share images: byte mode, error-correction level M, versions 1
// to 10, the mask chosen by the four penalty rules. Tables are those of ISO/IEC 18004 for level M.

export interface QrCode {
  /** 4 × version + 17 */
  size: number;
  /** [row][column], true = dark */
  modules: boolean[][];
  version: number;
  mask: number;
}

export const QR_MESSAGES = {
  empty: "二维码内容为空",
  tooLong: "二维码内容过长（最多 213 字节）",
} as const;

interface VersionInfo {
  /** error-correction codewords per block */
  ec: number;
  /** data codewords of each block, short blocks first */
  blocks: number[];
  /** alignment-pattern centres */
  align: number[];
}

const rep = (n: number, v: number) => Array<number>(n).fill(v);

/** Level M, versions 1..10 (index 0 = version 1). */
const VERSIONS: VersionInfo[] = [
  { ec: 10, blocks: [16], align: [] },
  { ec: 16, blocks: [28], align: [6, 18] },
  { ec: 26, blocks: [44], align: [6, 22] },
  { ec: 18, blocks: rep(2, 32), align: [6, 26] },
  { ec: 24, blocks: rep(2, 43), align: [6, 30] },
  { ec: 16, blocks: rep(4, 27), align: [6, 34] },
  { ec: 18, blocks: rep(4, 31), align: [6, 22, 38] },
  { ec: 22, blocks: [...rep(2, 38), ...rep(2, 39)], align: [6, 24, 42] },
  { ec: 22, blocks: [...rep(3, 36), ...rep(2, 37)], align: [6, 26, 46] },
  { ec: 26, blocks: [...rep(4, 43), 44], align: [6, 28, 50] },
];

const dataCodewords = (v: number) => VERSIONS[v - 1].blocks.reduce((a, b) => a + b, 0);
const countBits = (v: number) => (v <= 9 ? 8 : 16);

/** Bytes a version holds in byte mode at level M. */
export const qrByteCapacity = (v: number) => Math.floor((dataCodewords(v) * 8 - 4 - countBits(v)) / 8);

export const QR_MAX_BYTES = qrByteCapacity(10);

/** The smallest version that holds the text's UTF-8 bytes; throws the user-facing message otherwise. */
function chooseVersion(bytes: Uint8Array): number {
  if (bytes.length === 0) throw new Error(QR_MESSAGES.empty);
  for (let v = 1; v <= 10; v++) if (bytes.length <= qrByteCapacity(v)) return v;
  throw new Error(QR_MESSAGES.tooLong);
}

// ---- Reed–Solomon over GF(256), field polynomial 0x11D ----

const EXP = new Uint8Array(512);
const LOG = new Uint8Array(256);
{
  let x = 1;
  for (let i = 0; i < 255; i++) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= 0x11d;
  }
  for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255];
}
const gfMul = (a: number, b: number) => (a === 0 || b === 0 ? 0 : EXP[LOG[a] + LOG[b]]);

/** Coefficients (highest degree first, leading 1 dropped) of the product of (x − α^i), i < n. */
function generator(n: number): Uint8Array {
  let poly = [1];
  for (let i = 0; i < n; i++) {
    const next = new Array<number>(poly.length + 1).fill(0);
    for (let j = 0; j < poly.length; j++) {
      next[j] ^= poly[j];
      next[j + 1] ^= gfMul(poly[j], EXP[i]);
    }
    poly = next;
  }
  return Uint8Array.from(poly.slice(1));
}

function reedSolomon(data: Uint8Array, n: number): Uint8Array {
  const gen = generator(n);
  const rem = new Uint8Array(n);
  for (const byte of data) {
    const factor = byte ^ rem[0];
    rem.copyWithin(0, 1);
    rem[n - 1] = 0;
    for (let i = 0; i < n; i++) rem[i] ^= gfMul(gen[i], factor);
  }
  return rem;
}

// ---- codewords ----

function dataStream(bytes: Uint8Array, v: number): Uint8Array {
  const capacityBits = dataCodewords(v) * 8;
  const bits: number[] = [];
  const put = (value: number, n: number) => {
    for (let i = n - 1; i >= 0; i--) bits.push((value >>> i) & 1);
  };
  put(0b0100, 4);
  put(bytes.length, countBits(v));
  for (const b of bytes) put(b, 8);
  put(0, Math.min(4, capacityBits - bits.length));
  put(0, (8 - (bits.length % 8)) % 8);
  const out = new Uint8Array(capacityBits / 8);
  for (let i = 0; i < bits.length; i += 8) {
    let b = 0;
    for (let k = 0; k < 8; k++) b = (b << 1) | bits[i + k];
    out[i / 8] = b;
  }
  for (let i = bits.length / 8, pad = 0; i < out.length; i++, pad ^= 1) out[i] = pad ? 0x11 : 0xec;
  return out;
}

/** Data codewords split into blocks with their EC codewords, interleaved. */
function interleave(data: Uint8Array, v: number): Uint8Array {
  const { ec, blocks } = VERSIONS[v - 1];
  const dataBlocks: Uint8Array[] = [];
  let at = 0;
  for (const n of blocks) {
    dataBlocks.push(data.subarray(at, at + n));
    at += n;
  }
  const ecBlocks = dataBlocks.map((b) => reedSolomon(b, ec));
  const out: number[] = [];
  const longest = Math.max(...blocks);
  for (let i = 0; i < longest; i++) for (const b of dataBlocks) if (i < b.length) out.push(b[i]);
  for (let i = 0; i < ec; i++) for (const b of ecBlocks) out.push(b[i]);
  return Uint8Array.from(out);
}

// ---- the symbol ----

interface Grid {
  size: number;
  modules: boolean[][];
  isFunction: boolean[][];
}

function newGrid(size: number): Grid {
  const rows = () => Array.from({ length: size }, () => new Array<boolean>(size).fill(false));
  return { size, modules: rows(), isFunction: rows() };
}

const setFn = (g: Grid, row: number, col: number, dark: boolean) => {
  g.modules[row][col] = dark;
  g.isFunction[row][col] = true;
};

const bit = (value: number, i: number) => ((value >>> i) & 1) !== 0;

/** BCH(15,5) format information of level M (indicator 00) and a mask. */
export function formatBits(mask: number): number {
  const data = (0b00 << 3) | mask;
  let rem = data;
  for (let i = 0; i < 10; i++) rem = (rem << 1) ^ ((rem >>> 9) * 0x537);
  return ((data << 10) | rem) ^ 0x5412;
}

/** BCH(18,6) version information. */
export function versionBits(v: number): number {
  let rem = v;
  for (let i = 0; i < 12; i++) rem = (rem << 1) ^ ((rem >>> 11) * 0x1f25);
  return (v << 12) | rem;
}

function drawFinder(g: Grid, cr: number, cc: number): void {
  for (let dr = -4; dr <= 4; dr++)
    for (let dc = -4; dc <= 4; dc++) {
      const r = cr + dr;
      const c = cc + dc;
      if (r < 0 || r >= g.size || c < 0 || c >= g.size) continue;
      const d = Math.max(Math.abs(dr), Math.abs(dc));
      setFn(g, r, c, d !== 2 && d !== 4);
    }
}

function drawFormat(g: Grid, mask: number): void {
  const bits = formatBits(mask);
  const n = g.size;
  // around the top-left finder
  for (let i = 0; i <= 5; i++) setFn(g, i, 8, bit(bits, i));
  setFn(g, 7, 8, bit(bits, 6));
  setFn(g, 8, 8, bit(bits, 7));
  setFn(g, 8, 7, bit(bits, 8));
  for (let i = 9; i < 15; i++) setFn(g, 8, 14 - i, bit(bits, i));
  // split between the top-right and bottom-left finders
  for (let i = 0; i < 8; i++) setFn(g, 8, n - 1 - i, bit(bits, i));
  for (let i = 8; i < 15; i++) setFn(g, n - 15 + i, 8, bit(bits, i));
  setFn(g, n - 8, 8, true); // the dark module
}

function drawVersion(g: Grid, v: number): void {
  if (v < 7) return;
  const bits = versionBits(v);
  for (let i = 0; i < 18; i++) {
    const a = g.size - 11 + (i % 3);
    const b = Math.floor(i / 3);
    setFn(g, b, a, bit(bits, i)); // top right
    setFn(g, a, b, bit(bits, i)); // bottom left
  }
}

function drawFunctionPatterns(g: Grid, v: number): void {
  const n = g.size;
  for (let i = 0; i < n; i++) {
    setFn(g, 6, i, i % 2 === 0);
    setFn(g, i, 6, i % 2 === 0);
  }
  drawFinder(g, 3, 3);
  drawFinder(g, 3, n - 4);
  drawFinder(g, n - 4, 3);
  const align = VERSIONS[v - 1].align;
  const last = align.length - 1;
  for (let i = 0; i < align.length; i++)
    for (let j = 0; j < align.length; j++) {
      if ((i === 0 && j === 0) || (i === 0 && j === last) || (i === last && j === 0)) continue;
      for (let dr = -2; dr <= 2; dr++)
        for (let dc = -2; dc <= 2; dc++) setFn(g, align[i] + dr, align[j] + dc, Math.max(Math.abs(dr), Math.abs(dc)) !== 1);
    }
  drawFormat(g, 0); // reserves the format areas (and sets the dark module); rewritten per mask
  drawVersion(g, v);
}

function placeData(g: Grid, codewords: Uint8Array): void {
  const n = g.size;
  const total = codewords.length * 8;
  let i = 0;
  for (let right = n - 1; right >= 1; right -= 2) {
    if (right === 6) right = 5;
    const upward = ((right + 1) & 2) === 0;
    for (let vert = 0; vert < n; vert++)
      for (let j = 0; j < 2; j++) {
        const col = right - j;
        const row = upward ? n - 1 - vert : vert;
        if (g.isFunction[row][col]) continue;
        if (i < total) g.modules[row][col] = bit(codewords[i >>> 3], 7 - (i & 7));
        i++; // modules past the last codeword stay light
      }
  }
}

const MASKS: ((i: number, j: number) => boolean)[] = [
  (i, j) => (i + j) % 2 === 0,
  (i) => i % 2 === 0,
  (_i, j) => j % 3 === 0,
  (i, j) => (i + j) % 3 === 0,
  (i, j) => (Math.floor(i / 2) + Math.floor(j / 3)) % 2 === 0,
  (i, j) => ((i * j) % 2) + ((i * j) % 3) === 0,
  (i, j) => (((i * j) % 2) + ((i * j) % 3)) % 2 === 0,
  (i, j) => (((i + j) % 2) + ((i * j) % 3)) % 2 === 0,
];

function masked(g: Grid, v: number, mask: number): boolean[][] {
  const out: Grid = { size: g.size, modules: g.modules.map((r) => r.slice()), isFunction: g.isFunction.map((r) => r.slice()) };
  const cond = MASKS[mask];
  for (let i = 0; i < g.size; i++) for (let j = 0; j < g.size; j++) if (!g.isFunction[i][j] && cond(i, j)) out.modules[i][j] = !out.modules[i][j];
  drawFormat(out, mask);
  drawVersion(out, v);
  return out.modules;
}

// ---- penalty ----

const FINDER_LIKE = [true, false, true, true, true, false, true];

function lineScore(line: boolean[]): number {
  const n = line.length;
  let score = 0;
  // N1: runs of five or more
  for (let i = 0; i < n; ) {
    let j = i;
    while (j < n && line[j] === line[i]) j++;
    if (j - i >= 5) score += 3 + (j - i - 5);
    i = j;
  }
  // N3: 1:1:3:1:1 with four light modules (or the edge) on one side
  const lightRun = (from: number, to: number) => {
    for (let k = from; k < to; k++) if (k >= 0 && k < n && line[k]) return false;
    return true;
  };
  for (let k = 0; k + 7 <= n; k++) {
    let match = true;
    for (let t = 0; t < 7 && match; t++) match = line[k + t] === FINDER_LIKE[t];
    if (match && (lightRun(k - 4, k) || lightRun(k + 7, k + 11))) score += 40;
  }
  return score;
}

/** The penalty score of a symbol (rules N1 to N4). */
export function qrPenalty(m: boolean[][]): number {
  const n = m.length;
  let score = 0;
  let dark = 0;
  for (let i = 0; i < n; i++) {
    score += lineScore(m[i]);
    score += lineScore(m.map((row) => row[i]));
    for (let j = 0; j < n; j++) {
      if (m[i][j]) dark++;
      if (i + 1 < n && j + 1 < n && m[i][j] === m[i][j + 1] && m[i][j] === m[i + 1][j] && m[i][j] === m[i + 1][j + 1]) score += 3;
    }
  }
  score += 10 * Math.floor(Math.abs((dark * 100) / (n * n) - 50) / 5);
  return score;
}

// ---- entry points ----

function unmasked(text: string): { grid: Grid; version: number } {
  const bytes = new TextEncoder().encode(text);
  const version = chooseVersion(bytes);
  const grid = newGrid(4 * version + 17);
  drawFunctionPatterns(grid, version);
  placeData(grid, interleave(dataStream(bytes, version), version));
  return { grid, version };
}

/** The symbol with a given mask (for tests comparing whole matrices). */
export function encodeWithMask(text: string, mask: number): QrCode {
  const { grid, version } = unmasked(text);
  return { size: grid.size, modules: masked(grid, version, mask), version, mask };
}

/** Encodes a text (UTF-8, byte mode, level M) with the mask of least penalty (the lower on ties). */
export function encodeQrCode(text: string): QrCode {
  const { grid, version } = unmasked(text);
  let best: QrCode | null = null;
  let bestScore = Infinity;
  for (let mask = 0; mask < 8; mask++) {
    const modules = masked(grid, version, mask);
    const score = qrPenalty(modules);
    if (score < bestScore) {
      bestScore = score;
      best = { size: grid.size, modules, version, mask };
    }
  }
  return best!;
}
