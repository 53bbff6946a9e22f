// What the import reads from a MOBI/AZW3 file without opening it: whether it can be read (DRM and
// unsupported compression are refused with the reader's own advice), title, author and text record count,
// and the cover picture's record. Never throws. This is the one description of a MOBI probe: the library
// takes its type from here.
import { readExthMeta, readExthRecords, readMobiHeader, readPalmDb, recordBytes, NO_RECORD } from "./container";
import { MOBI_MESSAGES as M, MobiError } from "./errors";
import { imageThumbnail, loadImage } from "../images";
import { mimeFromImageBytes } from "../imageBytes";
import { readBytes } from "../txt/TxtBook";
import type { BookBytes, ImportProbe } from "../types";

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

/** The cover's type by its first bytes: JPEG, PNG, GIF or WebP (BMP records are not covers). */
function pictureType(b: Uint8Array): string {
  const media = mimeFromImageBytes(b);
  return media === "image/bmp" ? "" : media;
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

/** The probe the import runs: the container's answer and a JPEG thumbnail of the cover picture. */
export async function probeMobi(source: BookBytes): Promise<ImportProbe & MobiProbe> {
  let bytes: Uint8Array;
  try {
    bytes = await readBytes(source);
  } catch {
    return { ok: false, reason: NOT_A_MOBI, title: "", author: "", pageCount: 0, kf8: false, cover: "" };
  }
  const probe = { ...probeMobiForImport(bytes), cover: "" };
  const cover = probe.ok ? mobiCoverImage(bytes) : null;
  if (cover) {
    try {
      probe.cover = imageThumbnail(await loadImage(cover.bytes, cover.media));
    } catch {
      // an undecodable cover: the book is imported without one
    }
  }
  return probe;
}
