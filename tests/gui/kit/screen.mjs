// What the X server shows: the screen captured with xwd, cropped to a window, compared with what the page
// says it painted into a canvas. A page drawn shifted, clipped, stale or blank in the window fails here
// even though the page's own canvas holds the right picture.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";

/** An RGB picture: `data` holds width × height × 3 bytes, row by row. */
export class Picture {
  constructor(width, height, data = Buffer.alloc(width * height * 3)) {
    this.width = width;
    this.height = height;
    this.data = data;
  }
  at(x, y) {
    const i = (y * this.width + x) * 3;
    return [this.data[i], this.data[i + 1], this.data[i + 2]];
  }
  crop(x, y, w, h) {
    const out = new Picture(w, h);
    for (let r = 0; r < h; r++) {
      const from = ((y + r) * this.width + x) * 3;
      this.data.copy(out.data, r * w * 3, from, from + w * 3);
    }
    return out;
  }
  /** Writes the picture as a PNG (for a look at a failing check). */
  savePng(path) {
    const raw = Buffer.alloc((this.width * 3 + 1) * this.height);
    for (let r = 0; r < this.height; r++) this.data.copy(raw, r * (this.width * 3 + 1) + 1, r * this.width * 3, (r + 1) * this.width * 3);
    const chunk = (type, body) => {
      const len = Buffer.alloc(4);
      len.writeUInt32BE(body.length);
      const tb = Buffer.concat([Buffer.from(type, "ascii"), body]);
      const crc = Buffer.alloc(4);
      crc.writeUInt32BE(crc32(tb));
      return Buffer.concat([len, tb, crc]);
    };
    const ihdr = Buffer.alloc(13);
    ihdr.writeUInt32BE(this.width, 0);
    ihdr.writeUInt32BE(this.height, 4);
    ihdr[8] = 8;
    ihdr[9] = 2; // truecolour
    const png = Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk("IHDR", ihdr),
      chunk("IDAT", deflateSync(raw)),
      chunk("IEND", Buffer.alloc(0)),
    ]);
    writeFileSync(path, png);
  }
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/** Reads an XWD dump of a 24/32-bit true-colour screen (what Xvfb gives). */
export function parseXwd(buf) {
  const u32 = (i) => buf.readUInt32BE(i * 4);
  const headerSize = u32(0);
  const width = u32(4);
  const height = u32(5);
  const byteOrder = u32(7);
  const bitsPerPixel = u32(11);
  const bytesPerLine = u32(12);
  const [redMask, greenMask, blueMask] = [u32(14), u32(15), u32(16)];
  const ncolors = u32(19);
  if (bitsPerPixel !== 32 && bitsPerPixel !== 24) throw new Error(`xwd: ${bitsPerPixel} bits per pixel is not handled`);
  const start = headerSize + ncolors * 12;
  const shift = (mask) => 31 - Math.clz32(mask & -mask);
  const [rs, gs, bs] = [shift(redMask), shift(greenMask), shift(blueMask)];
  const step = bitsPerPixel / 8;
  const pic = new Picture(width, height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = start + y * bytesPerLine + x * step;
      let v = 0;
      if (byteOrder === 0) for (let k = step - 1; k >= 0; k--) v = v * 256 + buf[at + k];
      else for (let k = 0; k < step; k++) v = v * 256 + buf[at + k];
      const o = (y * width + x) * 3;
      pic.data[o] = Math.floor(v / 2 ** rs) & 0xff;
      pic.data[o + 1] = Math.floor(v / 2 ** gs) & 0xff;
      pic.data[o + 2] = Math.floor(v / 2 ** bs) & 0xff;
    }
  }
  return pic;
}

/** The whole X screen as the server shows it. */
export function captureScreen() {
  return parseXwd(execFileSync("xwd", ["-root", "-silent"], { maxBuffer: 64 * 1024 * 1024 }));
}

/** Where a window's inside lies on the screen (x, y, width, height). */
export function windowGeometry(id) {
  const out = execFileSync("xdotool", ["getwindowgeometry", "--shell", id], { encoding: "utf8" });
  const v = Object.fromEntries(out.trim().split("\n").map((l) => l.split("=")));
  return { x: +v.X, y: +v.Y, width: +v.WIDTH, height: +v.HEIGHT };
}

/** The window `id` as the X server shows it. */
export function captureWindow(id) {
  const g = windowGeometry(id);
  const screen = captureScreen();
  const x = Math.max(0, g.x);
  const y = Math.max(0, g.y);
  return screen.crop(x, y, Math.min(g.width, screen.width - x), Math.min(g.height, screen.height - y));
}

/** The end of a pixel report script: `c` the canvas, `r` its rectangle, `d` its RGBA pixels. */
const REPORT = `
  const rgb = new Uint8Array(c.width * c.height * 3);
  for (let i = 0, o = 0; i < d.length; i += 4, o += 3) { rgb[o] = d[i]; rgb[o + 1] = d[i + 1]; rgb[o + 2] = d[i + 2]; }
  let s = "";
  for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
  return { x: r.left, y: r.top, w: r.width, h: r.height, pw: c.width, ph: c.height, dpr: window.devicePixelRatio,
    vw: window.innerWidth, vh: window.innerHeight, data: btoa(s) };`;

/**
 * The page script that reports a canvas's own pixels and where it lies in the viewport: {x, y, w, h} in
 * CSS pixels, the device pixel ratio, the viewport size and the pixels (RGB, base64). Null when absent.
 */
export const CANVAS_PIXELS = (selector) => `
  const c = document.querySelector(${JSON.stringify(selector)});
  if (!c || !c.width || !c.height) return null;
  const r = c.getBoundingClientRect();
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  ${REPORT}`;

/**
 * Like `CANVAS_PIXELS` for a page canvas with its overlay canvas (highlights, the search hit) drawn over it
 * at the page canvas's size: the picture the window should show. A hidden overlay is left out.
 */
export const LAYERED_PIXELS = (pageSelector, overlaySelector) => `
  const c = document.querySelector(${JSON.stringify(pageSelector)});
  const o = document.querySelector(${JSON.stringify(overlaySelector)});
  if (!c || !c.width || !c.height) return null;
  const r = c.getBoundingClientRect();
  const m = document.createElement("canvas");
  m.width = c.width;
  m.height = c.height;
  const mc = m.getContext("2d");
  mc.drawImage(c, 0, 0);
  if (o && o.width && o.height && getComputedStyle(o).visibility !== "hidden") mc.drawImage(o, 0, 0, c.width, c.height);
  const d = mc.getImageData(0, 0, c.width, c.height).data;
  ${REPORT}`;

/** The canvas's pixels as a Picture, and its place. */
export function canvasPicture(report) {
  return { pic: new Picture(report.pw, report.ph, Buffer.from(report.data, "base64")), ...report };
}

/** Share of sampled points where two pictures differ by more than `tolerance` in some channel. */
function mismatch(a, b, tolerance) {
  let bad = 0;
  let n = 0;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const p = a.at(x, y);
      const q = b.at(x, y);
      n++;
      if (Math.abs(p[0] - q[0]) > tolerance || Math.abs(p[1] - q[1]) > tolerance || Math.abs(p[2] - q[2]) > tolerance) bad++;
    }
  }
  return n ? bad / n : 1;
}

/** Scales a picture to w × h (nearest pixel): a canvas denser than the screen compared at screen size. */
function scaled(pic, w, h) {
  if (pic.width === w && pic.height === h) return pic;
  const out = new Picture(w, h);
  for (let y = 0; y < h; y++) {
    const sy = Math.min(pic.height - 1, Math.floor(((y + 0.5) * pic.height) / h));
    for (let x = 0; x < w; x++) {
      const sx = Math.min(pic.width - 1, Math.floor(((x + 0.5) * pic.width) / w));
      pic.data.copy(out.data, (y * w + x) * 3, (sy * pic.width + sx) * 3, (sy * pic.width + sx) * 3 + 3);
    }
  }
  return out;
}

/** How much of a picture is not its most common colour: a blank page has next to none. */
export function inkShare(pic) {
  const counts = new Map();
  for (let i = 0; i < pic.data.length; i += 3) {
    const k = (pic.data[i] << 16) | (pic.data[i + 1] << 8) | pic.data[i + 2];
    counts.set(k, (counts.get(k) ?? 0) + 1);
  }
  const top = Math.max(...counts.values());
  return 1 - top / (pic.width * pic.height);
}

/**
 * A canvas report cut to the part within `cols` and `rows` (fractions of its width and height), placed where
 * that part lies in the viewport: a spread's page is compared without the spine's shadow drawn over it.
 */
export function cropReport(report, cols = [0, 1], rows = [0, 1]) {
  const x0 = Math.floor(report.pw * cols[0]);
  const x1 = Math.ceil(report.pw * cols[1]);
  const y0 = Math.floor(report.ph * rows[0]);
  const y1 = Math.ceil(report.ph * rows[1]);
  const src = Buffer.from(report.data, "base64");
  const out = Buffer.alloc((x1 - x0) * (y1 - y0) * 3);
  for (let y = y0; y < y1; y++) src.copy(out, (y - y0) * (x1 - x0) * 3, (y * report.pw + x0) * 3, (y * report.pw + x1) * 3);
  return {
    ...report,
    pw: x1 - x0,
    ph: y1 - y0,
    data: out.toString("base64"),
    x: report.x + (report.w * x0) / report.pw,
    y: report.y + (report.h * y0) / report.ph,
    w: (report.w * (x1 - x0)) / report.pw,
    h: (report.h * (y1 - y0)) / report.ph,
  };
}

/** The page the reader shows first, as a canvas report: the single page, or a spread's left page without the spine's shadow. */
export const SHOWN_PAGE_PIXELS = `
  const spread = document.querySelector(".sp-left .sp-canvas");
  const c = spread ?? document.querySelector(".flip-front canvas");
  if (!c || !c.width || !c.height) return null;
  const r = c.getBoundingClientRect();
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  const spreadLeft = !!spread;
  ${REPORT.replace("data: btoa(s) };", "data: btoa(s), spreadLeft };")}`;

/** Compares the window with the page `SHOWN_PAGE_PIXELS` reported (a spread's left page up to its spine shadow). */
export const compareShownPage = (windowPic, report) => comparePageArea(windowPic, report.spreadLeft ? cropReport(report, [0, 0.85]) : report);

/**
 * Compares the window's picture of a canvas with the canvas's own pixels. The web view fills the window's
 * inside, so viewport coordinates are window coordinates. Returns {mismatch, ink, screen, canvas}:
 * `mismatch` is the share of the canvas's area that the window shows differently (beyond `tolerance` per
 * channel, which allows for the spine's shade over the page), `ink` the canvas's share of non-paper pixels.
 */
export function comparePageArea(windowPic, report, { tolerance = 64 } = {}) {
  const c = canvasPicture(report);
  const left = Math.round(c.x * c.dpr);
  const top = Math.round(c.y * c.dpr);
  const w = Math.round(c.w * c.dpr);
  const h = Math.round(c.h * c.dpr);
  const x0 = Math.max(0, left);
  const y0 = Math.max(0, top);
  const x1 = Math.min(windowPic.width, left + w);
  const y1 = Math.min(windowPic.height, top + h);
  if (x1 - x0 < w / 2 || y1 - y0 < h / 2) throw new Error(`the canvas lies mostly outside the window (${JSON.stringify({ left, top, w, h })})`);
  const screen = windowPic.crop(x0, y0, x1 - x0, y1 - y0);
  const canvas = scaled(c.pic, w, h).crop(x0 - left, y0 - top, x1 - x0, y1 - y0);
  return { mismatch: mismatch(screen, canvas, tolerance), ink: inkShare(canvas), screen, canvas };
}
