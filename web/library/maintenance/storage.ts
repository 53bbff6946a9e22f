// How much of the browser's storage the page uses, and the warning shown before the quota is reached.
// Where the engine has no estimate (the desktop web view) the quota is unknown, never empty or full; the page
// then measures its own IndexedDB data (the record database and the kept book files) and warns about a large
// total or about records that removed books left behind, so the clean-up stays within reach.
import { countOrphans, orphanTotal } from "./orphans";

export interface StorageEstimate {
  usage: number;
  quota: number;
  ratio: number;
  estimated: boolean;
}

export interface StorageWarning {
  warn: boolean;
  text: string;
  usage: StorageEstimate;
}

const WARN_RATIO = 0.8;
/** Without a quota, measured data from this size on earns the warning. */
export const UNKNOWN_QUOTA_WARN_BYTES = 1024 * 1024 * 1024;

/** The IndexedDB databases the page keeps data in: the record database and the book files. */
const MEASURED = { database: ["qm-main-sqlite", "sqlite"], bookFiles: ["quillmar", "files"] } as const;

export interface LocalDataSizes {
  database: number;
  bookFiles: number;
}

export interface WarningSources {
  /** The page's own measure of its data. */
  measure(): Promise<LocalDataSizes>;
  /** How many records removed books left behind. */
  orphans(): number;
}

const positive = (n: unknown): n is number => typeof n === "number" && Number.isFinite(n) && n > 0;

export async function estimateStorage(): Promise<StorageEstimate> {
  const unknown: StorageEstimate = { usage: 0, quota: 0, ratio: 0, estimated: true };
  try {
    const est = await globalThis.navigator?.storage?.estimate?.();
    if (!est) return unknown;
    const usage = positive(est.usage) ? est.usage : 0;
    if (!positive(est.quota)) return { ...unknown, usage };
    return { usage, quota: est.quota, ratio: usage / est.quota, estimated: false };
  } catch {
    return unknown;
  }
}

function valueBytes(v: unknown): number {
  if (v instanceof Blob) return v.size;
  if (v instanceof ArrayBuffer) return v.byteLength;
  if (ArrayBuffer.isView(v)) return v.byteLength;
  if (typeof v === "string") return v.length * 2;
  if (v === null || v === undefined) return 0;
  if (Array.isArray(v)) return v.reduce((n: number, x) => n + valueBytes(x), 0);
  if (typeof v === "object") return Object.values(v).reduce((n: number, x) => n + valueBytes(x), 0);
  return 8;
}

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((ok, fail) => {
    req.onsuccess = () => ok(req.result);
    req.onerror = () => fail(req.error);
  });
}

/**
 * The bytes held in one object store, 0 when the database or the store does not exist. Only databases that
 * exist are opened: opening creates a database, and an empty one would keep its owner from creating its store.
 */
async function storeBytes(idb: IDBFactory, name: string, store: string): Promise<number> {
  const known = await idb.databases?.();
  if (!known?.some((d) => d.name === name)) return 0;
  const db = await request(idb.open(name));
  try {
    if (!db.objectStoreNames.contains(store)) return 0;
    const cursor = db.transaction(store, "readonly").objectStore(store).openCursor();
    let total = 0;
    await new Promise<void>((ok, fail) => {
      cursor.onerror = () => fail(cursor.error);
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return ok();
        total += valueBytes(c.value);
        c.continue();
      };
    });
    return total;
  } finally {
    db.close();
  }
}

/** What the page's IndexedDB data takes: 0 for what cannot be measured. */
export async function measureLocalData(idb: IDBFactory | undefined = globalThis.indexedDB): Promise<LocalDataSizes> {
  const one = async ([name, store]: readonly [string, string]) => {
    if (!idb) return 0;
    try {
      return await storeBytes(idb, name, store);
    } catch {
      return 0;
    }
  };
  const [database, bookFiles] = await Promise.all([one(MEASURED.database), one(MEASURED.bookFiles)]);
  return { database, bookFiles };
}

const pageSources: WarningSources = {
  measure: () => measureLocalData(),
  orphans: () => orphanTotal(countOrphans()),
};

/** "未知大小", "1023 B", "1.5 KB", "20 MB": one decimal below 10, none from 10 on; GB is the largest unit. */
export function formatBytes(n: number): string {
  if (typeof n !== "number" || !Number.isFinite(n) || n < 0) return "未知大小";
  if (n < 1024) return `${n} B`;
  const units = ["KB", "MB", "GB"];
  let value = n / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value >= 10 ? Math.round(value) : value.toFixed(1)} ${units[unit]}`;
}

export async function storageWarning(sources: WarningSources = pageSources): Promise<StorageWarning> {
  const usage = await estimateStorage();
  if (usage.estimated) return unknownQuotaWarning(usage, sources);
  const percent = Math.round(usage.ratio * 100);
  return {
    warn: usage.ratio >= WARN_RATIO,
    text:
      `本地数据已占用 ${formatBytes(usage.usage)} / ${formatBytes(usage.quota)}（${percent}%）。` +
      "接近上限时新书可能导入失败或无法保存进度，建议清理无效数据。",
    usage,
  };
}

/** The warning where the engine gives no quota: from the page's own measure and the left-behind records. */
async function unknownQuotaWarning(usage: StorageEstimate, sources: WarningSources): Promise<StorageWarning> {
  const sizes = await sources.measure();
  const measured = sizes.database + sizes.bookFiles;
  const orphans = sources.orphans();
  const used: StorageEstimate = { ...usage, usage: Math.max(usage.usage, measured) };
  if (measured === 0 && orphans === 0) {
    return {
      warn: false,
      text: `本地数据已占用约 ${formatBytes(used.usage)}。浏览器未提供存储配额信息，无法判断是否接近上限。`,
      usage: used,
    };
  }
  const parts = `本地数据已占用约 ${formatBytes(used.usage)}（书库数据 ${formatBytes(sizes.database)}，书籍文件 ${formatBytes(sizes.bookFiles)}）。`;
  const advice =
    orphans > 0
      ? `已删除的书还留有 ${orphans} 项残留数据，建议清理无效数据。`
      : "浏览器未提供存储配额信息，无法判断是否接近上限。";
  return { warn: orphans > 0 || used.usage >= UNKNOWN_QUOTA_WARN_BYTES, text: parts + advice, usage: used };
}

// The library and the neighbouring services know these by their own names.
export { storageWarning as checkStorageWarning, formatBytes as formatSize };
