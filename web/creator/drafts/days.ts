// Local calendar days: a day is kept as the time of its local midnight and written as YYYY-MM-DD.

const pad = (n: number) => String(n).padStart(2, "0");

/** The local date of a time as YYYY-MM-DD; the empty text for 0. */
export function formatDay(time: number): string {
  if (!time) return "";
  const d = new Date(time);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** The local midnight of a YYYY-MM-DD text, or 0 when the text is not exactly that or names no real day. */
export function parseDay(text: string): number {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!m) return 0;
  const [y, mo, d] = [Number(m[1]), Number(m[2]) - 1, Number(m[3])];
  const date = new Date(y, mo, d);
  return date.getFullYear() === y && date.getMonth() === mo && date.getDate() === d ? date.getTime() : 0;
}

/** The local midnight of the day of a time. */
export function startOfDay(time: number): number {
  const d = new Date(time);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

/** The local midnight `days` days after the day of `time` (daylight-saving days are shorter or longer). */
export function addDays(time: number, days: number): number {
  const d = new Date(time);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + days).getTime();
}

/** An id of the drafts and the publish log: a prefix, the time in base 36, "_", five base-36 characters. */
export function newRecordId(prefix: string, now = Date.now()): string {
  let tail = "";
  while (tail.length < 5) tail += Math.random().toString(36).slice(2);
  return `${prefix}${now.toString(36)}_${tail.slice(0, 5)}`;
}
