// Extracting a MOBI/AZW3 book's text and EXTH metadata; DRM and HUFF/CDIC books are refused.
import { isMobiContainer, readExthMeta, readMobiHeader, readPalmDb, recordBytes, NO_RECORD, type MobiMeta } from "./container";
import { MOBI_MESSAGES as M, MobiError } from "./errors";
import { palmdocDecompress, textLengthWithoutTrailers } from "./palmdoc";
import { decodeMobiText } from "./text";

export { isMobiContainer };

export function parseMobiBook(bytes: Uint8Array): { meta: MobiMeta; text: string } {
  const db = readPalmDb(bytes);
  const rec0 = recordBytes(bytes, db, 0);
  const h = readMobiHeader(rec0);
  const { coverOffset: _, ...meta } = readExthMeta(rec0, h.headerLength, h.textEncoding);
  if (h.encryption !== 0) throw new MobiError("encrypted", M.encrypted);
  if (h.compression === 17480) throw new MobiError("unsupported", M.huffCdic);
  if (h.compression !== 1 && h.compression !== 2) throw new MobiError("unsupported", M.compression(h.compression));

  const limit = h.firstNonBookRecord !== NO_RECORD && h.firstNonBookRecord > 1 ? h.firstNonBookRecord : db.count;
  const end = Math.max(1, Math.min(1 + h.textRecordCount, limit, db.count));
  const parts: Uint8Array[] = [];
  let total = 0;
  for (let i = 1; i < end; i++) {
    const rec = recordBytes(bytes, db, i);
    const part = rec.subarray(0, textLengthWithoutTrailers(rec, h.extraDataFlags));
    parts.push(part);
    total += part.length;
  }
  const joined = new Uint8Array(total);
  let at = 0;
  for (const p of parts) {
    joined.set(p, at);
    at += p.length;
  }
  const raw = h.compression === 2 ? palmdocDecompress(joined, h.textLength) : joined;
  return { meta, text: decodeMobiText(raw, h.textEncoding) };
}
