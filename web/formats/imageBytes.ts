// What a picture's first bytes tell without decoding it: its type, and (for the common types) its size,
// so a book can be laid out before its pictures are decoded.
import { pictureMediaOfName } from "./loadImage";

/** "image/jpeg", "image/png", "image/gif", "image/webp", "image/bmp", or "" for anything else. */
export function mimeFromImageBytes(b: Uint8Array): string {
  if (b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) return "image/jpeg";
  if (b.length >= 8 && b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4e && b[3] === 0x47) return "image/png";
  if (b.length >= 4 && b[0] === 0x47 && b[1] === 0x49 && b[2] === 0x46) return "image/gif";
  if (b.length >= 12 && b[8] === 0x57 && b[9] === 0x45 && b[10] === 0x42 && b[11] === 0x50) return "image/webp";
  if (b.length >= 2 && b[0] === 0x42 && b[1] === 0x4d) return "image/bmp";
  return "";
}

export interface PictureSize {
  width: number;
  height: number;
}

const be16 = (b: Uint8Array, at: number) => (b[at] << 8) | b[at + 1];
const le16 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const le24 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
const be32 = (b: Uint8Array, at: number) => ((b[at] << 24) >>> 0) + (b[at + 1] << 16) + (b[at + 2] << 8) + b[at + 3];

/** The pixel size a JPEG, PNG, GIF or WebP header states, or null when it cannot be read from the header. */
export function pictureSize(b: Uint8Array): PictureSize | null {
  const size = (width: number, height: number) => (width > 0 && height > 0 ? { width, height } : null);
  switch (mimeFromImageBytes(b)) {
    case "image/png":
      return b.length >= 24 ? size(be32(b, 16), be32(b, 20)) : null;
    case "image/gif":
      return b.length >= 10 ? size(le16(b, 6), le16(b, 8)) : null;
    case "image/webp": {
      const chunk = String.fromCharCode(b[12], b[13], b[14], b[15]);
      if (chunk === "VP8 " && b.length >= 30) return size(le16(b, 26) & 0x3fff, le16(b, 28) & 0x3fff);
      if (chunk === "VP8L" && b.length >= 25) {
        const bits = b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24);
        return size((bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1);
      }
      if (chunk === "VP8X" && b.length >= 30) return size(le24(b, 24) + 1, le24(b, 27) + 1);
      return null;
    }
    case "image/jpeg": {
      // walk the segments to the first start-of-frame marker (C0–CF, except DHT C4, JPG C8 and DAC CC)
      let at = 2;
      while (at + 9 < b.length) {
        if (b[at] !== 0xff) return null;
        const marker = b[at + 1];
        if (marker === 0xff) {
          at++;
          continue;
        }
        if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
          return size(be16(b, at + 7), be16(b, at + 5));
        }
        at += 2 + be16(b, at + 2);
      }
      return null;
    }
    default:
      return null;
  }
}

/** The picture type of a file name's extension, or "application/octet-stream" for anything else. */
export function imageTypeFromName(name: string): string {
  return pictureMediaOfName(name) || "application/octet-stream";
}
