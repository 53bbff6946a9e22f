// Incremental table writes. A flush must leave a table holding exactly the cached list, rows in list order
// (rows read back in rowid order). Rewriting 20,000 rows for one new mark is what makes saves slow, so the
// flush compares the rows it would write with the rows it wrote last time and changes only the difference,
// as long as the result is the same table, order included; otherwise it rewrites the table whole.

export type RowValues = readonly unknown[];

/** What a table holds after the last successful write: keys in row order, each row's place and values. */
export interface WrittenTable {
  keys: string[];
  rows: Map<string, { at: number; row: RowValues }>;
}

export interface TablePlan {
  /** Rewrite the whole table (no usable snapshot, or duplicate keys that must fail as a whole). */
  full: boolean;
  deletes: string[];
  updates: RowValues[];
  inserts: RowValues[];
  /** New rows ahead of every kept row (an import puts its book first): they go before the first rowid. */
  prepends: RowValues[];
  next: WrittenTable;
}

const sameRow = (a: RowValues, b: RowValues) => a.length === b.length && a.every((v, i) => v === b[i]);

/** Snapshot of rows as written; null when two rows share a key. The key is each row's first value. */
export function snapshotOf(rows: readonly RowValues[]): WrittenTable | null {
  const map: WrittenTable["rows"] = new Map();
  const keys: string[] = [];
  for (const row of rows) {
    const key = String(row[0]);
    if (map.has(key)) return null;
    map.set(key, { at: keys.length, row });
    keys.push(key);
  }
  return { keys, rows: map };
}

/**
 * Plans the write of `rows` over the table described by `prev`. Rows that keep their relative order stay in
 * place (updated when changed); new rows ahead of all of them go before the first rowid; from the first row that
 * is new or out of order on, every row is (re)inserted at the end, which is where a new rowid goes; rows that
 * are gone are deleted.
 */
export function planTableWrite(prev: WrittenTable | null, rows: readonly RowValues[]): TablePlan {
  const next = snapshotOf(rows);
  if (!prev || !next) return { full: true, deletes: [], updates: [], inserts: [...rows], prepends: [], next: next ?? { keys: [], rows: new Map() } };
  const updates: RowValues[] = [];
  const kept = new Uint8Array(prev.keys.length);
  let last = -1;
  let lead = 0;
  while (lead < rows.length && !prev.rows.has(next.keys[lead])) lead++;
  if (lead === rows.length) lead = 0;
  let i = lead;
  for (; i < rows.length; i++) {
    const old = prev.rows.get(next.keys[i]);
    if (old === undefined || old.at < last) break;
    last = old.at;
    kept[old.at] = 1;
    if (!sameRow(old.row, rows[i])) updates.push(rows[i]);
  }
  const inserts = rows.slice(i);
  const deletes = prev.keys.filter((_, at) => kept[at] === 0);
  return { full: false, deletes, updates, inserts, prepends: rows.slice(0, lead), next };
}
