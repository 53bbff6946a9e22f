// The changes a save writes: every statement that changed the database since the last save, with its
// bound values, in the order it ran. A stored space is a base image plus a chain of change records; opening
// replays the chain on the base, each record in one transaction.
import type { Database, SqlValue } from "sql.js";

/** One statement: a script (no values) or a statement run once per value list. */
export interface Change {
  sql: string;
  values?: SqlValue[][];
}

/**
 * One save's changes. `seq` orders the records of a space; `prev` is the record (or the base's `upTo`) it
 * follows, so a record whose predecessor never arrived is never applied.
 */
export interface ChangeRecord {
  seq: number;
  prev: number;
  changes: Change[];
}

/**
 * A space as stored: its base image (null: none yet), the last record the base includes, the base's
 * generation (new with every base written) and the change records.
 */
export interface StoredSpace {
  image: Uint8Array | null;
  upTo: number;
  gen: string;
  records: ChangeRecord[];
  /** True when a stored record was left out for a missing piece (its place is to be taken). */
  incomplete?: boolean;
  /** True when the base is the one the reader already holds (same generation): its image was not read. */
  sameBase?: boolean;
}

/** The records that follow each other from `upTo` on, in order; the first break ends the chain. */
export function chainOf(stored: Pick<StoredSpace, "upTo" | "records">): ChangeRecord[] {
  const bySeq = [...stored.records].sort((a, b) => a.seq - b.seq);
  const chain: ChangeRecord[] = [];
  let last = stored.upTo;
  for (const r of bySeq) {
    if (r.seq <= last) continue;
    if (r.prev !== last) break;
    chain.push(r);
    last = r.seq;
  }
  return chain;
}

function applyChange(db: Database, c: Change): void {
  if (!c.values) {
    db.exec(c.sql);
    return;
  }
  const stmt = db.prepare(c.sql);
  try {
    for (const v of c.values) stmt.run(v);
  } finally {
    stmt.free();
  }
}

/**
 * Replays the chain on an open database, one transaction per record; a record that fails is rolled back and
 * ends the replay. Returns the last record applied (the base's `upTo` when none was).
 */
export function replay(db: Database, upTo: number, chain: readonly ChangeRecord[]): { last: number; complete: boolean } {
  let last = upTo;
  for (const r of chain) {
    db.run("BEGIN");
    try {
      for (const c of r.changes) applyChange(db, c);
      db.run("COMMIT");
    } catch {
      try {
        db.run("ROLLBACK");
      } catch {
        // already rolled back
      }
      return { last, complete: false };
    }
    last = r.seq;
  }
  return { last, complete: true };
}

function textBytes(s: string): number {
  let n = 0;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    n += c < 0x80 ? 1 : c < 0x800 ? 2 : c >= 0xd800 && c < 0xdc00 ? (i++, 4) : 3;
  }
  return n;
}

/** A value list's size; the structured clone adds a few bytes per list and per text (tags, lengths). */
function rowBytes(row: readonly SqlValue[]): number {
  let n = 4;
  for (const v of row) {
    if (typeof v === "string") n += 2 + textBytes(v);
    else if (v instanceof Uint8Array) n += v.byteLength;
    else n += 8;
  }
  return n;
}

/** About how many bytes a record takes when stored (text as UTF-8, numbers as 8 bytes, a few per value). */
export function recordBytes(r: ChangeRecord): number {
  let n = 16;
  for (const c of r.changes) {
    n += textBytes(c.sql);
    for (const row of c.values ?? []) n += rowBytes(row);
  }
  return n;
}

/**
 * The changes cut, in order, into pieces of about `limit` bytes (a statement run for many value lists is
 * split between pieces; one value list larger than the limit makes a larger piece), each with its size as
 * `recordBytes` counts it (a split statement's text counts once per piece). Lazily: each piece is measured and
 * cut when it is asked for, so a large record is cut a piece at a time, each in the task that writes it.
 */
export function* cutChanges(changes: readonly Change[], limit: number): Generator<{ piece: Change[]; bytes: number }> {
  let piece: Change[] = [];
  let size = 0;
  for (const c of changes) {
    const head = textBytes(c.sql);
    const values = c.values;
    if (!values) {
      if (size > 0 && size + head > limit) {
        yield { piece, bytes: size };
        piece = [];
        size = 0;
      }
      piece.push(c);
      size += head;
      continue;
    }
    let from = 0;
    let bytes = head;
    for (let i = 0; i < values.length; i++) {
      const b = rowBytes(values[i]);
      if (size + bytes + b > limit && (i > from || size > 0)) {
        // what fits goes with the piece so far; the piece is full
        if (i > from) {
          piece.push({ sql: c.sql, values: values.slice(from, i) });
          size += bytes;
        }
        yield { piece, bytes: size };
        piece = [];
        size = 0;
        from = i;
        bytes = head;
      }
      bytes += b;
    }
    piece.push(from === 0 ? c : { sql: c.sql, values: values.slice(from) });
    size += bytes;
  }
  if (piece.length > 0) yield { piece, bytes: size };
}

/** The changes cut into pieces at once (see `cutChanges`), and the pieces' size in all. */
export function splitChanges(changes: readonly Change[], limit: number): { pieces: Change[][]; bytes: number } {
  const pieces: Change[][] = [];
  let bytes = 0;
  for (const p of cutChanges(changes, limit)) {
    pieces.push(p.piece);
    bytes += p.bytes;
  }
  return { pieces, bytes };
}
