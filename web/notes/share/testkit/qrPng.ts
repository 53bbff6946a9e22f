// Test helpers: a QR matrix written as a grey-scale PNG (8 pixels a module, a quiet zone of 4), and
// zbarimg's reading of a PNG file as raw bytes.
import { deflateSync, crc32 } from "node:zlib";
import { execFileSync } from "node:child_process";

function chunk(type: string, data: Buffer): Buffer {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body) >>> 0);
  return Buffer.concat([len, body, crc]);
}

export function modulesToPng(modules: boolean[][], scale = 8, quiet = 4): Buffer {
  const n = modules.length;
  const side = (n + 2 * quiet) * scale;
  const raw = Buffer.alloc(side * (side + 1), 255);
  for (let y = 0; y < side; y++) {
    raw[y * (side + 1)] = 0; // filter: none
    const r = Math.floor(y / scale) - quiet;
    for (let x = 0; x < side; x++) {
      const c = Math.floor(x / scale) - quiet;
      if (r >= 0 && r < n && c >= 0 && c < n && modules[r][c]) raw[y * (side + 1) + 1 + x] = 0;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(side, 0);
  ihdr.writeUInt32BE(side, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 0; // grey scale
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr), chunk("IDAT", deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}

/** The payloads zbarimg reads from an image file, as raw bytes (one symbol a line); empty when none. */
export function zbarRead(file: string): Buffer {
  try {
    return execFileSync("zbarimg", ["--raw", "-q", "-Sbinary", file], { stdio: ["ignore", "pipe", "pipe"] });
  } catch (e) {
    // zbarimg exits with 4 when the image holds no symbol
    if ((e as { status?: number }).status === 4) return Buffer.alloc(0);
    throw e;
  }
}
