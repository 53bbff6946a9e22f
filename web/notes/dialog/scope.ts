// The export scope of the dialog's fields.
import type { ExportScope } from "../annotations/collect";

export type ExportRange = "all" | "7d" | "30d" | "custom";

const DAY_MS = 86_400_000;

/** A "2026-03-01" field as that day's local midnight; nothing for an empty or invalid field. */
export function localMidnight(field: string): number | undefined {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(field.trim());
  if (!m) return undefined;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const t = new Date(y, mo - 1, d);
  if (t.getFullYear() !== y || t.getMonth() !== mo - 1 || t.getDate() !== d) return undefined;
  return t.getTime();
}

export interface ScopeFields {
  bookId?: string;
  range: ExportRange;
  from: string;
  to: string;
}

export function buildExportScope({ bookId, range, from, to }: ScopeFields, now = Date.now()): ExportScope {
  if (bookId) return { bookIds: [bookId] };
  if (range === "7d") return { since: now - 7 * DAY_MS };
  if (range === "30d") return { since: now - 30 * DAY_MS };
  if (range !== "custom") return {};
  const scope: ExportScope = {};
  const since = localMidnight(from);
  const end = localMidnight(to);
  if (since !== undefined) scope.since = since;
  if (end !== undefined) scope.until = end + DAY_MS - 1;
  return scope;
}
