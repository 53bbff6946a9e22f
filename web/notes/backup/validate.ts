// A backup file is outside input: every record is checked for the fields the library relies on before
// anything is written. A record that fails names its collection, its index and the field.
import { READER_SETTINGS_DEFAULTS, type BookMeta, type Bookmark, type Mark, type PlazaShare, type ProgressRecord, type ReaderSettings, type ReadingSession, type ReviewCard } from "../../store";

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

interface CollectionTypes {
  books: BookMeta;
  progress: ProgressRecord;
  bookmarks: Bookmark;
  marks: Mark;
  shares: PlazaShare;
  cards: ReviewCard;
  readingSessions: ReadingSession;
}

export class BackupFormatError extends Error {}

/** The collection's records, each checked; throws naming the first record that does not fit. */
export function checkedRecords<K extends RecordCollection>(data: Record<string, unknown>, key: K): CollectionTypes[K][] {
  const list = data[key];
  if (!Array.isArray(list)) throw new BackupFormatError(`备份缺少 ${key} 列表`);
  list.forEach((record, i) => {
    if (typeof record !== "object" || record === null || Array.isArray(record)) {
      throw new BackupFormatError(`备份中的记录格式不正确：${key}[${i}] 不是对象`);
    }
    for (const [field, ok, what] of SHAPES[key] as Check[]) {
      if (!ok((record as Record<string, unknown>)[field])) {
        throw new BackupFormatError(`备份中的记录格式不正确：${key}[${i}] 的 ${field} ${what}`);
      }
    }
  });
  return list as CollectionTypes[K][];
}

/** The known reader settings of the backup, each of the type its default has; the rest is dropped. */
export function checkedSettings(value: unknown): ReaderSettings {
  if (typeof value !== "object" || value === null || Array.isArray(value)) throw new BackupFormatError("备份中的设置不是对象");
  const out: Record<string, unknown> = {};
  const source = value as Record<string, unknown>;
  for (const [key, fallback] of Object.entries(READER_SETTINGS_DEFAULTS)) {
    if (typeof source[key] === typeof fallback && (typeof fallback !== "number" || isNum(source[key]))) out[key] = source[key];
  }
  return { ...READER_SETTINGS_DEFAULTS, ...out };
}

/** A cover is shown as an image source: only an inline image is kept. */
export function safeCover(cover: unknown): string | null {
  return typeof cover === "string" && /^data:image\/[a-z0-9.+-]+[;,]/i.test(cover) ? cover : null;
}
