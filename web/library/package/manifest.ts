// The manifest of a single-book package, and its check: a package is outside input, so the manifest is
// refused with a message when its frame is wrong, and records that do not fit are dropped.
import { knownFields, recordFault, type Bookmark, type BookMeta, type Mark, type ProgressRecord, type RecordCollection } from "../../store/records";

export const PACKAGE_APP = "Quillmar";
export const PACKAGE_FORMAT = 1;
export const PACKAGE_APP_VERSION = "0.1.0";

export interface BookPackageManifest {
  app: string;
  format: number;
  exportedAt: number;
  appVersion: string;
  book: Pick<BookMeta, "id" | "title" | "author" | "format" | "size">;
  hasBookFile: boolean;
  bookFileName: string;
  data: {
    /** Zero or one record. */
    progress: ProgressRecord[];
    bookmarks: Bookmark[];
    /** Oldest first. */
    marks: Mark[];
  };
}

export const MSG_MANIFEST_UNREADABLE = "导出包内的 manifest.json 无法解析（文件可能损坏）";
export const MSG_NOT_OUR_PACKAGE = "不是 Quillmar 的单书导出包";
export const MSG_NO_DATA = "导出包缺少标注数据";
export const MSG_MARKS_NOT_LIST = "导出包的标注列表格式不正确";
export const MSG_NO_BOOK_ID = "导出包缺少书籍 id";
export const MSG_NO_TITLE = "导出包缺少书名";
export const MSG_NO_FILE_NAME = "导出包声明含书籍本体但未给出文件名";

export class PackageError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "PackageError";
  }
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/**
 * The records of one list that fit, each with `bookId` set to the package's book (the import rewrites it
 * anyway) and only its own fields kept; a list that is not an array counts as empty.
 */
function fittingRecords<T>(list: unknown, collection: RecordCollection, bookId: string): T[] {
  if (!Array.isArray(list)) return [];
  const out: T[] = [];
  for (const r of list) {
    if (!isObject(r)) continue;
    const record = { ...r, bookId };
    if (recordFault(collection, record) === null) out.push(knownFields<T>(collection, record));
  }
  return out;
}

/** The manifest's JSON text checked, first failing rule wins; throws `PackageError` with its message. */
export function parseManifest(text: string): BookPackageManifest {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new PackageError(MSG_MANIFEST_UNREADABLE);
  }
  if (!isObject(value) || value.app !== PACKAGE_APP || typeof value.format !== "number" || !isObject(value.book)) {
    throw new PackageError(MSG_NOT_OUR_PACKAGE);
  }
  const { book, data } = value;
  if (!isObject(data)) throw new PackageError(MSG_NO_DATA);
  if (!Array.isArray(data.marks)) throw new PackageError(MSG_MARKS_NOT_LIST);
  if (typeof book.id !== "string" || book.id === "") throw new PackageError(MSG_NO_BOOK_ID);
  if (typeof book.title !== "string") throw new PackageError(MSG_NO_TITLE);
  if (value.hasBookFile === true && typeof value.bookFileName !== "string") throw new PackageError(MSG_NO_FILE_NAME);
  const id = book.id;
  const size = typeof book.size === "number" && Number.isFinite(book.size) && book.size >= 0 ? book.size : 0;
  return {
    app: PACKAGE_APP,
    format: value.format,
    exportedAt: typeof value.exportedAt === "number" ? value.exportedAt : 0,
    appVersion: typeof value.appVersion === "string" ? value.appVersion : "",
    book: {
      id,
      title: book.title,
      author: typeof book.author === "string" ? book.author : "",
      // checked against the known formats by the import, which knows the book file's name
      format: (typeof book.format === "string" ? book.format : "") as BookMeta["format"],
      size,
    },
    hasBookFile: value.hasBookFile === true,
    bookFileName: typeof value.bookFileName === "string" ? value.bookFileName : "",
    data: {
      progress: fittingRecords<ProgressRecord>(data.progress, "progress", id),
      bookmarks: fittingRecords<Bookmark>(data.bookmarks, "bookmarks", id),
      marks: fittingRecords<Mark>(data.marks, "marks", id),
    },
  };
}
