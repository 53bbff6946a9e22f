// Builds small MOBI files byte by byte for tests: a Palm database with a record 0 (PalmDOC and MOBI
// headers, optional EXTH block) and the given text records.

export interface MobiSpec {
  textRecords?: Uint8Array[];
  compression?: number;
  textLength?: number;
  textRecordCount?: number;
  encryption?: number;
  textEncoding?: number;
  mobiType?: number;
  headerLength?: number;
  extraDataFlags?: number;
  firstNonBookRecord?: number;
  exth?: { type: number; data: Uint8Array | string }[];
  /** Records after the text (images, indexes). */
  otherRecords?: Uint8Array[];
}

const enc = new TextEncoder();

function put32(b: Uint8Array, at: number, v: number): void {
  new DataView(b.buffer, b.byteOffset).setUint32(at, v >>> 0);
}
function put16(b: Uint8Array, at: number, v: number): void {
  new DataView(b.buffer, b.byteOffset).setUint16(at, v);
}

export function exthBlock(records: { type: number; data: Uint8Array | string }[]): Uint8Array {
  const datas = records.map((r) => (typeof r.data === "string" ? enc.encode(r.data) : r.data));
  const size = 12 + datas.reduce((s, d) => s + 8 + d.length, 0);
  const out = new Uint8Array(size + ((4 - (size % 4)) % 4));
  out.set(enc.encode("EXTH"), 0);
  put32(out, 4, size);
  put32(out, 8, records.length);
  let at = 12;
  records.forEach((r, i) => {
    put32(out, at, r.type);
    put32(out, at + 4, 8 + datas[i].length);
    out.set(datas[i], at + 8);
    at += 8 + datas[i].length;
  });
  return out;
}

export function buildRecord0(s: MobiSpec): Uint8Array {
  const headerLength = s.headerLength ?? 232;
  const texts = s.textRecords ?? [];
  const exth = s.exth ? exthBlock(s.exth) : new Uint8Array(0);
  const rec = new Uint8Array(16 + headerLength + exth.length + 8);
  put16(rec, 0, s.compression ?? 1);
  put32(rec, 4, s.textLength ?? texts.reduce((n, t) => n + t.length, 0));
  put16(rec, 8, s.textRecordCount ?? texts.length);
  put16(rec, 10, 4096);
  put16(rec, 12, s.encryption ?? 0);
  rec.set(enc.encode("MOBI"), 16);
  put32(rec, 20, headerLength);
  put32(rec, 24, s.mobiType ?? 2);
  put32(rec, 28, s.textEncoding ?? 65001);
  if (16 + headerLength >= 84) put32(rec, 80, s.firstNonBookRecord ?? texts.length + 1);
  if (16 + headerLength >= 112) put32(rec, 108, texts.length + 1);
  if (16 + headerLength >= 132) put32(rec, 128, s.exth ? 0x40 : 0);
  if (headerLength >= 228) put16(rec, 242, s.extraDataFlags ?? 0);
  rec.set(exth, 16 + headerLength);
  return rec;
}

/** A whole MOBI file; record 0 may be replaced with `record0`. */
export function buildMobi(s: MobiSpec, record0?: Uint8Array): Uint8Array {
  const records = [record0 ?? buildRecord0(s), ...(s.textRecords ?? []), ...(s.otherRecords ?? [])];
  const tableEnd = 78 + 8 * records.length + 2;
  const size = tableEnd + records.reduce((n, r) => n + r.length, 0);
  const out = new Uint8Array(size);
  out.set(enc.encode("Test book"), 0);
  out.set(enc.encode("BOOKMOBI"), 60);
  put16(out, 76, records.length);
  let at = tableEnd;
  records.forEach((r, i) => {
    put32(out, 78 + 8 * i, at);
    put32(out, 82 + 8 * i, i * 2);
    out.set(r, at);
    at += r.length;
  });
  return out;
}

export const utf8 = (s: string): Uint8Array => enc.encode(s);
