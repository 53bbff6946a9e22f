// Incremental table writes. A flush must leave a table holding exactly the cached list, rows in list order
// (rows read back in rowid order). Rewriting 20,000 rows for one new mark is what makes saves slow, so the
// flush compares the rows it would write with the rows it wrote last time and changes only the difference,
// as long as the result is the same table, order included; otherwise it rewrites the table whole.

export type RowValues = readonly unknown[];

/** One written row: its place, its values, and marks of the last plan that met it. */
interface WrittenRow {
  at: number;
  row: RowValues;
  seen: number;
  kept: number;
}

/** What a table holds after the last successful write: keys in row order, each row's place and values. */
export interface WrittenTable {
  keys: string[];
  rows: Map<string, WrittenRow>;
  /** The rows in order, as written (the same arrays). */
  list: readonly RowValues[];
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

const sameRow = (a: RowValues, b: RowValues) => a === b || (a.length === b.length && a.every((v, i) => v === b[i]));

/** Snapshot of rows as written; null when two rows share a key. The key is each row's first value. */
export function snapshotOf(rows: readonly RowValues[]): WrittenTable | null {
  const map: WrittenTable["rows"] = new Map();
  const keys: string[] = [];
  for (const row of rows) {
    const key = String(row[0]);
    if (map.has(key)) return null;
    map.set(key, { at: keys.length, row, seen: 0, kept: 0 });
    keys.push(key);
  }
  return { keys, rows: map, list: rows };
}

function fullPlan(rows: readonly RowValues[]): TablePlan {
  return { full: true, deletes: [], updates: [], inserts: [...rows], prepends: [], next: snapshotOf(rows) ?? { keys: [], rows: new Map(), list: [] } };
}

/** Numbers the plans, so that a plan marks the written rows it met without clearing earlier marks. */
let planCount = 0;

/**
 * Plans the write of `rows` over the table described by `prev`. Rows that keep their relative order stay in
 * place (updated when changed); new rows ahead of all of them go before the first rowid; from the first row that
 * is new or out of order on, every row is (re)inserted at the end, which is where a new rowid goes; rows that
 * are gone are deleted.
 *
 * `prev` is turned into the plan's `next` in place (a large table is not copied for a one-row change): the
 * caller drops it until the write has committed.
 */
export function planTableWrite(prev: WrittenTable | null, rows: readonly RowValues[]): TablePlan {
  if (!prev) return fullPlan(rows);
  return appendedOrChanged(prev, rows) ?? reordered(prev, rows);
}

/**
 * The common case, found without a lookup per row: the written rows are still there in their order (the
 * same arrays where the record is unchanged, else rows with the same key) and new rows follow them. Null
 * when that is not the case.
 */
function appendedOrChanged(prev: WrittenTable, rows: readonly RowValues[]): TablePlan | null {
  const { list, keys } = prev;
  const n = list.length;
  if (rows.length < n) return null;
  const changed: number[] = [];
  for (let i = 0; i < n; i++) {
    if (rows[i] === list[i]) continue;
    if (String(rows[i][0]) !== keys[i]) return null;
    changed.push(i);
  }
  const added = new Set<string>();
  for (let j = n; j < rows.length; j++) {
    const key = String(rows[j][0]);
    if (prev.rows.has(key) || added.has(key)) return null;
    added.add(key);
  }
  const updates: RowValues[] = [];
  for (const i of changed) {
    const old = prev.rows.get(keys[i])!;
    if (!sameRow(old.row, rows[i])) updates.push(rows[i]);
    old.row = rows[i];
  }
  for (let j = n; j < rows.length; j++) {
    const key = (keys[j] = String(rows[j][0]));
    prev.rows.set(key, { at: j, row: rows[j], seen: 0, kept: 0 });
  }
  prev.list = rows;
  return { full: false, deletes: [], updates, inserts: rows.slice(n), prepends: [], next: prev };
}

function reordered(prev: WrittenTable, rows: readonly RowValues[]): TablePlan {
  const plan = ++planCount;
  const found: (WrittenRow | undefined)[] = new Array(rows.length);
  let fresh: Set<string> | null = null;
  for (let i = 0; i < rows.length; i++) {
    const key = String(rows[i][0]);
    const old = prev.rows.get(key);
    if (old) {
      if (old.seen === plan) return fullPlan(rows);
      old.seen = plan;
      found[i] = old;
    } else {
      fresh ??= new Set();
      if (fresh.has(key)) return fullPlan(rows);
      fresh.add(key);
    }
  }
  const updates: RowValues[] = [];
  let last = -1;
  let lead = 0;
  while (lead < rows.length && !found[lead]) lead++;
  if (lead === rows.length) lead = 0;
  let i = lead;
  for (; i < rows.length; i++) {
    const old = found[i];
    if (old === undefined || old.at < last) break;
    last = old.at;
    old.kept = plan;
    if (!sameRow(old.row, rows[i])) updates.push(rows[i]);
  }
  const inserts = rows.slice(i);
  const deletes: string[] = [];
  for (const [key, old] of prev.rows) if (old.kept !== plan) deletes.push(key);
  for (const key of deletes) prev.rows.delete(key);
  const keys = new Array<string>(rows.length);
  for (let j = 0; j < rows.length; j++) {
    const key = String(rows[j][0]);
    keys[j] = key;
    const old = found[j];
    if (old && old.kept === plan) {
      old.at = j;
      old.row = rows[j];
    } else {
      prev.rows.set(key, { at: j, row: rows[j], seen: 0, kept: 0 });
    }
  }
  prev.keys = keys;
  prev.list = rows;
  return { full: false, deletes, updates, inserts, prepends: rows.slice(0, lead), next: prev };
}
