// The repository's own writes, kept as edits until the next flush, so that a flush writes and notes what they
// changed without comparing the whole table (20,000 marks took 12-15 ms of main thread to compare for one new
// mark). A table changed any other way (a caller's list, a failed write) is compared whole as before.
import type { RowValues, WrittenTable } from "./tableDiff";

/**
 * One write of the repository: a record whose row goes first, last, or stays where its key's row is (`same`);
 * or a key whose row goes. `existed`: the cache held the key before (its row is moved, not added).
 */
export type TableEdit = { put: object; at: "first" | "last" | "same"; existed: boolean } | { remove: string };

/** What a batch of edits does to the table, in the statements' order: the same shape a comparison gives. */
export interface EditPlan {
  deletes: string[];
  updates: RowValues[];
  inserts: RowValues[];
  /** In list order: the first of them goes first. */
  prepends: RowValues[];
}

interface Outcome {
  row: RowValues | null;
  place: "first" | "last" | "same" | "gone";
  /** The edit that put it at its place (later ones go after, or before for `first`). */
  order: number;
  /** Its old row goes: removed, or moved. */
  drop: boolean;
}

const keyOf = (row: RowValues) => String(row[0]);

/** Each touched key's final state after the edits, in order. */
function outcomes(edits: readonly TableEdit[], rowOf: (record: object) => RowValues): Map<string, Outcome> {
  const out = new Map<string, Outcome>();
  edits.forEach((e, n) => {
    if ("remove" in e) {
      out.set(e.remove, { row: null, place: "gone", order: n, drop: true });
      return;
    }
    const row = rowOf(e.put);
    const key = keyOf(row);
    const was = out.get(key);
    const drop = (was?.drop ?? false) || (e.at !== "same" && e.existed);
    if (e.at !== "same") out.set(key, { row, place: e.at, order: n, drop });
    // updated where it is: where an earlier edit of this batch put it (a row that went comes back last)
    else if (was) out.set(key, { row, place: was.place === "gone" ? "last" : was.place, order: was.place === "gone" ? n : was.order, drop });
    else out.set(key, { row, place: "same", order: n, drop });
  });
  return out;
}

/**
 * The statements for a batch of edits over the table as last written (`prev`), or null when they do not fit
 * it (a row updated in place that the table does not hold): the caller compares the table whole then.
 */
export function planEdits(prev: WrittenTable, edits: readonly TableEdit[], rowOf: (record: object) => RowValues): { plan: EditPlan; apply: () => void } | null {
  const final = outcomes(edits, rowOf);
  const plan: EditPlan = { deletes: [], updates: [], inserts: [], prepends: [] };
  const last: [number, RowValues][] = [];
  const first: [number, RowValues][] = [];
  for (const [key, o] of final) {
    // a row to update that the table does not hold, or a new one it already holds: not the table these
    // edits were made on
    if (o.place === "same" ? !prev.rows.has(key) : !o.drop && prev.rows.has(key)) return null;
    if (o.drop) plan.deletes.push(key);
    if (o.place === "same") plan.updates.push(o.row!);
    else if (o.place === "last") last.push([o.order, o.row!]);
    else if (o.place === "first") first.push([o.order, o.row!]);
  }
  plan.inserts = last.sort((a, b) => a[0] - b[0]).map((x) => x[1]);
  plan.prepends = first.sort((a, b) => b[0] - a[0]).map((x) => x[1]);
  return { plan, apply: () => applyEdits(prev, plan) };
}

/** Brings the note of what the table holds up to date after the plan's statements committed. */
function applyEdits(prev: WrittenTable, plan: EditPlan): void {
  const list = prev.list as RowValues[];
  for (const row of plan.updates) {
    const old = prev.rows.get(keyOf(row))!;
    old.row = row;
    list[old.at] = row;
  }
  const gone = plan.deletes.filter((k) => prev.rows.delete(k));
  if (gone.length === 0 && plan.prepends.length === 0) {
    // the common case: new rows after the others
    for (const row of plan.inserts) {
      const key = keyOf(row);
      prev.rows.set(key, { at: prev.keys.length, row, seen: 0, kept: 0 });
      prev.keys.push(key);
      list.push(row);
    }
    return;
  }
  const moved = new Set(gone);
  const kept = gone.length === 0 ? prev.keys : prev.keys.filter((k) => !moved.has(k));
  const keys = [...plan.prepends.map(keyOf), ...kept, ...plan.inserts.map(keyOf)];
  const rows: RowValues[] = [];
  for (const row of [...plan.prepends, ...plan.inserts]) {
    prev.rows.set(keyOf(row), { at: 0, row, seen: 0, kept: 0 });
  }
  keys.forEach((key, at) => {
    const r = prev.rows.get(key)!;
    r.at = at;
    rows.push(r.row);
  });
  prev.keys = keys;
  prev.list = rows;
}
