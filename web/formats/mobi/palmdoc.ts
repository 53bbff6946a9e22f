// The byte-level pieces of MOBI text records: trailing entries after each record's text, and PalmDOC
// (LZ77-style) decompression.

/** The length of a text record without its trailing entries, for the header's extra-data flags. */
export function textLengthWithoutTrailers(record: Uint8Array, flags: number): number {
  let n = record.length;
  if (!flags) return n;
  for (let bit = 15; bit >= 1 && n > 0; bit--) {
    if (!(flags & (1 << bit))) continue;
    n -= trailingEntrySize(record, n);
    if (n < 0) return 0;
  }
  if (flags & 1 && n > 0) n -= (record[n - 1] & 3) + 1;
  return Math.max(0, n);
}

/** A backward variable-width number ending at `end`: 7 bits a byte, stopping after a byte with its high bit. */
function trailingEntrySize(record: Uint8Array, end: number): number {
  let value = 0;
  let shift = 0;
  for (let pos = end - 1; pos >= 0 && shift < 28; pos--) {
    const b = record[pos];
    value |= (b & 0x7f) << shift;
    shift += 7;
    if (b & 0x80) break;
  }
  return value >>> 0;
}

/**
 * PalmDOC decompression. The output grows as needed and never past `limit` (when given), nor past what
 * the input can expand to (each input byte yields at most 10 output bytes), whatever a header claims.
 */
export function palmdocDecompress(input: Uint8Array, limit?: number): Uint8Array {
  const cap = Math.min(limit ?? Infinity, input.length * 10);
  let out = new Uint8Array(Math.min(cap, Math.max(64, input.length * 2)));
  let o = 0;
  const ensure = (extra: number) => {
    if (o + extra <= out.length) return;
    const next = new Uint8Array(Math.min(Math.max(cap, o + extra), Math.max(out.length * 2, o + extra)));
    next.set(out.subarray(0, o));
    out = next;
  };
  let i = 0;
  while (i < input.length && o < cap) {
    const c = input[i++];
    if (c >= 1 && c <= 8) {
      const n = Math.min(c, input.length - i);
      ensure(n);
      out.set(input.subarray(i, i + n), o);
      o += n;
      i += n;
    } else if (c < 0x80) {
      ensure(1);
      out[o++] = c;
    } else if (c >= 0xc0) {
      ensure(2);
      out[o++] = 0x20;
      out[o++] = c ^ 0x80;
    } else {
      if (i >= input.length) break;
      const v = (c << 8) | input[i++];
      const distance = (v >> 3) & 0x7ff;
      const length = (v & 7) + 3;
      if (distance === 0 || distance > o) continue;
      ensure(length);
      for (let k = 0; k < length; k++, o++) out[o] = out[o - distance];
    }
  }
  return out.slice(0, limit === undefined ? o : Math.min(o, limit));
}
