// The fields every stored record must carry, with their types: outside input (a backup, a single-book
// package) is checked against these before anything is written.

type Check = [field: string, ok: (v: unknown) => boolean, what: string];

const isText = (v: unknown) => typeof v === "string";
const isId = (v: unknown) => typeof v === "string" && v !== "";
const isNum = (v: unknown) => typeof v === "number" && Number.isFinite(v);
const optText = (v: unknown) => v === undefined || v === null || typeof v === "string";
const optNum = (v: unknown) => v === undefined || v === null || isNum(v);
const numOrNull = (v: unknown) => v === null || isNum(v);
const textList = (v: unknown) => Array.isArray(v) && v.every(isText);

const ID: Check = ["id", isId, "不是非空文本"];
const BOOK_ID: Check = ["bookId", isId, "不是非空文本"];
const text = (f: string): Check => [f, isText, "不是文本"];
const num = (f: string): Check => [f, isNum, "不是数字"];

const SHAPES = {
  books: [ID, text("title"), text("author"), text("format"), num("size"), num("pageCount"), num("addedAt"),
    ["lastReadAt", numOrNull, "不是数字或 null"], ["sourceRef", optText, "不是文本"], ["cover", optText, "不是文本或 null"],
    ["encoding", optText, "不是文本"], ["syncVersion", optNum, "不是数字"], ["updatedAt", optNum, "不是数字"]],
  progress: [BOOK_ID, num("page"), num("ratio"), num("updatedAt"), ["createdAt", optNum, "不是数字"],
    ["anchorBlockIdx", optNum, "不是数字"], ["anchorOffset", optNum, "不是数字"], ["syncVersion", optNum, "不是数字"]],
  bookmarks: [ID, BOOK_ID, num("page"), text("label"), num("createdAt"), ["blockIdx", optNum, "不是数字"],
    ["offset", optNum, "不是数字"], ["syncVersion", optNum, "不是数字"], ["updatedAt", optNum, "不是数字"]],
  marks: [ID, BOOK_ID, num("blockIdx"), num("start"), num("end"), text("text"), text("color"), text("note"), num("createdAt"),
    ["chapter", optText, "不是文本"], ["syncVersion", optNum, "不是数字"], ["updatedAt", optNum, "不是数字"]],
  shares: [ID, num("createdAt"), text("bookTitle"), text("excerpt"), text("comment"),
    ["comments", (v: unknown) => Array.isArray(v), "不是列表"], ["syncVersion", optNum, "不是数字"]],
  cards: [ID, BOOK_ID, text("kind"), text("front"), text("back"), ["tags", textList, "不是文本列表"], num("createdAt"),
    num("updatedAt"), num("dueAt"), num("intervalDays"), num("ease"), num("reps"), num("lapses"), ["syncVersion", optNum, "不是数字"]],
  readingSessions: [BOOK_ID, num("startedAt"), num("durationSec")],
} satisfies Record<string, Check[]>;

export type RecordCollection = keyof typeof SHAPES;

/**
 * What is wrong with one record of the collection: "不是对象", or the first field that does not fit followed by
 * what it should be ("blockIdx 不是数字"); null when the record fits.
 */
export function recordFault(collection: RecordCollection, record: unknown): string | null {
  if (typeof record !== "object" || record === null || Array.isArray(record)) return "不是对象";
  for (const [field, ok, what] of SHAPES[collection] as Check[]) {
    if (!ok((record as Record<string, unknown>)[field])) return `${field} ${what}`;
  }
  return null;
}

/** A copy of a fitting record with only the collection's own fields; absent and null ones are left out. */
export function knownFields<T>(collection: RecordCollection, record: object): T {
  const out: Record<string, unknown> = {};
  for (const [field] of SHAPES[collection] as Check[]) {
    const v = (record as Record<string, unknown>)[field];
    if (v !== undefined && v !== null) out[field] = v;
  }
  return out as T;
}
