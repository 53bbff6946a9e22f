// A backup file is outside input: every record is checked for the fields the library relies on before
// anything is written. A record that fails names its collection, its index and the field.
import { READER_SETTINGS_DEFAULTS, recordFault, type RecordCollection, type BookMeta, type Bookmark, type Mark, type PlazaShare, type ProgressRecord, type ReaderSettings, type ReadingSession, type ReviewCard } from "../../store";

const isNum = (v: unknown) => typeof v === "number" && Number.isFinite(v);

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
    const fault = recordFault(key, record);
    if (fault === "不是对象") throw new BackupFormatError(`备份中的记录格式不正确：${key}[${i}] 不是对象`);
    if (fault) throw new BackupFormatError(`备份中的记录格式不正确：${key}[${i}] 的 ${fault}`);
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
