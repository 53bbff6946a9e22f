// What the import reads from a MOBI/AZW3 file without opening it: whether it can be read (DRM and
// unsupported compression are refused with the reader's own advice), title, author and text record count,
// and the cover picture's record. Never throws.
import { readExthMeta, readExthRecords, readMobiHeader, readPalmDb, recordBytes, NO_RECORD } from "./container";
import { MOBI_MESSAGES as M, MobiError } from "./errors";

export interface MobiProbe {
  ok: boolean;
  reason: string;
  title: string;
  author: string;
  pageCount: number;
  kf8: boolean;
}

export const NOT_A_MOBI = "这个文件不是有效的 MOBI/AZW3，可能已损坏。";

export function probeMobiForImport(bytes: Uint8Array): MobiProbe {
  const out: MobiProbe = { ok: false, reason: "", title: "", author: "", pageCount: 0, kf8: false };
  try {
    const db = readPalmDb(bytes);
    const rec0 = recordBytes(bytes, db, 0);
    const h = readMobiHeader(rec0);
    out.kf8 = h.kf8;
    out.pageCount = Math.max(1, h.textRecordCount);
    if (h.encryption !== 0) out.reason = M.encrypted;
    else if (h.compression === 17480) out.reason = M.huffCdic;
    else if (h.compression !== 1 && h.compression !== 2) out.reason = M.compression(h.compression);
    else {
      const meta = readExthMeta(rec0, h.headerLength, 65001);
      out.title = meta.title;
      out.author = meta.author;
      out.ok = true;
    }
  } catch (err) {
    out.reason = err instanceof MobiError ? err.message : NOT_A_MOBI;
  }
  return out;
}

/** The image type of a picture by its first bytes (JPEG, PNG, GIF, WebP), or "". */
function pictureType(b: Uint8Array): string {
  if (b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) return "image/jpeg";
  if (b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4e && b[3] === 0x47) return "image/png";
  if (b[0] === 0x47 && b[1] === 0x49 && b[2] === 0x46 && b[3] === 0x38) return "image/gif";
  if (String.fromCharCode(...b.subarray(0, 4)) === "RIFF" && String.fromCharCode(...b.subarray(8, 12)) === "WEBP") return "image/webp";
  return "";
}

/** The cover picture's record and type, or null when the book names none or it is not a picture. */
export function mobiCoverImage(bytes: Uint8Array): { bytes: Uint8Array; media: string } | null {
  try {
    const db = readPalmDb(bytes);
    const rec0 = recordBytes(bytes, db, 0);
    const h = readMobiHeader(rec0);
    if (h.encryption !== 0 || !h.firstImageRecord || h.firstImageRecord === NO_RECORD) return null;
    const cover = readExthRecords(rec0, h.headerLength).find((r) => r.type === 201 && r.data.length >= 4);
    if (!cover) return null;
    const offset = new DataView(cover.data.buffer, cover.data.byteOffset).getUint32(0);
    const index = h.firstImageRecord + offset;
    if (index >= db.count) return null;
    const picture = recordBytes(bytes, db, index);
    const media = picture.length ? pictureType(picture) : "";
    return media ? { bytes: picture, media } : null;
  } catch {
    return null;
  }
}
