// A ZIP archive of stored (uncompressed) entries with UTF-8 names, and the CRC-32 it needs.

let table: Uint32Array | null = null;

function crcTable(): Uint32Array {
  if (table) return table;
  table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
}

/** The CRC-32 of ZIP (ISO 3309). */
export function crc32(bytes: Uint8Array): number {
  const t = crcTable();
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = t[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export interface ZipEntry {
  name: string;
  data: Uint8Array;
}

/** DOS time and date from the local clock; years before 1980 are out of range and come out masked. */
function dosStamp(date: Date): { time: number; day: number } {
  const time = ((date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1)) & 0xffff;
  const day = (((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate()) & 0xffff;
  return { time, day };
}

export function writeStoredZip(entries: ZipEntry[], date: Date = new Date()): Uint8Array {
  const utf8 = new TextEncoder();
  const { time, day } = dosStamp(date);
  const files = entries.map((e) => ({ name: utf8.encode(e.name), data: e.data, crc: crc32(e.data), offset: 0 }));
  const localSize = files.reduce((s, f) => s + 30 + f.name.length + f.data.length, 0);
  const centralSize = files.reduce((s, f) => s + 46 + f.name.length, 0);
  const out = new Uint8Array(localSize + centralSize + 22);
  const view = new DataView(out.buffer);
  let at = 0;
  const u16 = (v: number) => {
    view.setUint16(at, v, true);
    at += 2;
  };
  const u32 = (v: number) => {
    view.setUint32(at, v >>> 0, true);
    at += 4;
  };
  const bytes = (b: Uint8Array) => {
    out.set(b, at);
    at += b.length;
  };
  /** The fields local and central headers share: version needed, flags, method, stamp, CRC, sizes, name and extra lengths. */
  const shared = (f: (typeof files)[number]) => {
    u16(20);
    u16(0x0800);
    u16(0);
    u16(time);
    u16(day);
    u32(f.crc);
    u32(f.data.length);
    u32(f.data.length);
    u16(f.name.length);
    u16(0);
  };
  for (const f of files) {
    f.offset = at;
    u32(0x04034b50);
    shared(f);
    bytes(f.name);
    bytes(f.data);
  }
  for (const f of files) {
    u32(0x02014b50);
    u16(20); // made by
    shared(f);
    u16(0);
    u16(0);
    u16(0);
    u32(0);
    u32(f.offset);
    bytes(f.name);
  }
  u32(0x06054b50);
  u16(0);
  u16(0);
  u16(files.length);
  u16(files.length);
  u32(centralSize);
  u32(localSize);
  u16(0);
  return out;
}
