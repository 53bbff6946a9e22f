// Reading a MOBI/AZW3 file: the Palm database container (big-endian), the record-0 headers and the EXTH
// metadata block. Shared by the loader, the import probe and the cover lookup.
import { MOBI_MESSAGES as M, MobiError } from "./errors";
import { decodeMobiText } from "./text";

export interface PalmRecord {
  offset: number;
  length: number;
}

export interface PalmDb {
  records: PalmRecord[];
  count: number;
}

export interface MobiHeader {
  compression: number;
  textLength: number;
  textRecordCount: number;
  encryption: number;
  headerLength: number;
  mobiType: number;
  textEncoding: number;
  firstNonBookRecord: number;
  firstImageRecord: number;
  extraDataFlags: number;
  /** KF8 (AZW3) book. */
  kf8: boolean;
}

export interface MobiMeta {
  title: string;
  author: string;
  publisher: string;
  description: string;
}

/** Data of the EXTH record types the shelf needs besides the text fields. */
export interface ExthExtras {
  /** Index of the cover among the image records, or -1. */
  coverOffset: number;
}

export const NO_RECORD = 0xffffffff;

const u16 = (b: Uint8Array, at: number) => (b[at] << 8) | b[at + 1];
const u32 = (b: Uint8Array, at: number) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
const ascii = (b: Uint8Array, at: number, n: number) => String.fromCharCode(...b.subarray(at, at + n));

export function isMobiContainer(bytes: Uint8Array): boolean {
  return bytes.length >= 78 && ascii(bytes, 60, 8) === "BOOKMOBI";
}

export function readPalmDb(bytes: Uint8Array): PalmDb {
  if (!isMobiContainer(bytes)) throw new MobiError("not-mobi", M.noSignature);
  const count = u16(bytes, 76);
  if (count === 0) throw new MobiError("corrupt", M.noRecords);
  const offsets: number[] = [];
  for (let i = 0; i < count; i++) {
    const at = 78 + 8 * i;
    if (at + 8 > bytes.length) throw new MobiError("corrupt", M.tableOutOfRange);
    const offset = u32(bytes, at);
    if (offset > bytes.length) throw new MobiError("corrupt", M.offsetOutOfRange);
    offsets.push(offset);
  }
  const records = offsets.map((offset, i) => ({
    offset,
    length: Math.max(0, (i + 1 < count ? offsets[i + 1] : bytes.length) - offset),
  }));
  return { records, count };
}

export function recordBytes(bytes: Uint8Array, db: PalmDb, i: number): Uint8Array {
  const r = db.records[i];
  if (!r) throw new MobiError("corrupt", M.missingRecord(i));
  return bytes.subarray(r.offset, r.offset + r.length);
}

export function readMobiHeader(rec0: Uint8Array): MobiHeader {
  if (rec0.length < 32) throw new MobiError("corrupt", M.shortRecord0);
  if (ascii(rec0, 16, 4) !== "MOBI") throw new MobiError("corrupt", M.noMobiHeader);
  const at32 = (at: number, fallback: number) => (at + 4 <= rec0.length ? u32(rec0, at) : fallback);
  const headerLength = u32(rec0, 20);
  const mobiType = u32(rec0, 24);
  return {
    compression: u16(rec0, 0),
    textLength: u32(rec0, 4),
    textRecordCount: u16(rec0, 8),
    encryption: u16(rec0, 12),
    headerLength,
    mobiType,
    textEncoding: u32(rec0, 28),
    firstNonBookRecord: at32(80, NO_RECORD),
    firstImageRecord: at32(108, NO_RECORD),
    extraDataFlags: headerLength >= 228 && rec0.length >= 244 ? u16(rec0, 242) : 0,
    kf8: mobiType === 248,
  };
}

/** The EXTH block's records {type, data}, read as far as they are sound; never throws. */
export function readExthRecords(rec0: Uint8Array, headerLength: number): { type: number; data: Uint8Array }[] {
  const out: { type: number; data: Uint8Array }[] = [];
  const start = 16 + headerLength;
  if (start + 12 > rec0.length || ascii(rec0, start, 4) !== "EXTH") return out;
  const blockEnd = start + u32(rec0, start + 4);
  const count = u32(rec0, start + 8);
  let pos = start + 12;
  while (out.length < count && pos + 8 <= rec0.length && pos + 8 <= blockEnd) {
    const type = u32(rec0, pos);
    const size = u32(rec0, pos + 4);
    if (size < 8 || pos + size > rec0.length) break;
    out.push({ type, data: rec0.subarray(pos + 8, pos + size) });
    pos += size;
  }
  return out;
}

const EXTH_FIELDS: Record<number, keyof MobiMeta> = { 100: "author", 101: "publisher", 103: "description", 503: "title" };

/** Title, author, publisher and description; the first non-empty value of each type wins. */
export function readExthMeta(rec0: Uint8Array, headerLength: number, textEncoding: number): MobiMeta & ExthExtras {
  const meta: MobiMeta & ExthExtras = { title: "", author: "", publisher: "", description: "", coverOffset: -1 };
  for (const { type, data } of readExthRecords(rec0, headerLength)) {
    const field = EXTH_FIELDS[type];
    if (field) {
      if (!meta[field]) meta[field] = decodeMobiText(data, textEncoding).trim();
    } else if (type === 201 && data.length >= 4 && meta.coverOffset < 0) {
      meta.coverOffset = u32(data, 0);
    }
  }
  return meta;
}
