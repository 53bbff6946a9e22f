// The sync record: one local record (book, progress, mark, bookmark, reader settings) wrapped for travel,
// its content hash, the book fingerprint that matches a book across devices, and the conflict entry.

export const SYNC_TYPES = ["book", "progress", "highlight", "note", "bookmark", "setting"] as const;
export type SyncType = (typeof SYNC_TYPES)[number];

/** Types whose merge keeps a base of the last agreed version, so edits on both sides are seen. */
export const CONFLICT_TYPES: readonly SyncType[] = ["highlight", "note", "bookmark"];

export function isSyncType(v: unknown): v is SyncType {
  return typeof v === "string" && (SYNC_TYPES as readonly string[]).includes(v);
}

export interface SyncRecord {
  /** type + ":" + entityId */
  id: string;
  type: SyncType;
  entityId: string;
  /** `bookSyncHash` of the record's book; "global" for the settings; "unknown" for a book not in the library. */
  bookHash: string;
  payload: unknown;
  updatedAt: number;
  deviceId: string;
  deleted: boolean;
}

/** The last agreed version of a record: its time and `syncRecordHash`. */
export interface BaseEntry {
  updatedAt: number;
  hash: string;
}

export type SyncBase = Record<string, BaseEntry>;

export type ConflictChoice = "local" | "remote";

export interface SyncConflict {
  /** "c_" + recordId + "_" + detection time in base 36 */
  id: string;
  recordId: string;
  type: SyncType;
  entityId: string;
  local: SyncRecord;
  remote: SyncRecord;
  detectedAt: number;
  resolved: boolean;
  resolvedChoice?: ConflictChoice;
  /** false once resolved; true after the chosen version was pushed */
  confirmed?: boolean;
  /** the record resolution made authoritative */
  chosen?: SyncRecord;
}

export function makeSyncRecord(
  type: SyncType,
  entityId: string,
  bookHash: string,
  payload: unknown,
  deviceId: string,
  updatedAt: number = Date.now(),
  deleted = false,
): SyncRecord {
  return {
    id: type + ":" + entityId,
    type,
    entityId,
    bookHash,
    payload,
    updatedAt: Number.isFinite(updatedAt) ? updatedAt : Date.now(),
    deviceId,
    deleted,
  };
}

/** JSON with object keys in code-unit order, no white space; a missing value is null. */
export function canonicalJson(value: unknown): string {
  if (Array.isArray(value)) return "[" + value.map(canonicalJson).join(",") + "]";
  if (value === null || typeof value !== "object") return JSON.stringify(value) ?? "null";
  const obj = value as Record<string, unknown>;
  return "{" + Object.keys(obj).sort().map((k) => JSON.stringify(k) + ":" + canonicalJson(obj[k])).join(",") + "}";
}

const OFFSET_BASIS = 2166136261;

function fnv(text: string, prime: number): string {
  let h = OFFSET_BASIS;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, prime) >>> 0;
  }
  return (h >>> 0).toString(16);
}

/** Content hash: payload and deletion only (not id, time or device). Its multiplier is 16777601. */
export function syncRecordHash(record: Pick<SyncRecord, "payload" | "deleted">): string {
  return fnv(canonicalJson({ payload: record.payload ?? null, deleted: Boolean(record.deleted) }), 16777601);
}

/** "h_" + FNV-1a of title|format|size + "_" + size: one book across devices whatever its local id. */
export function bookSyncHash(title: string, format: string, size: number): string {
  return "h_" + fnv(`${title}|${format}|${size}`, 16777619) + "_" + size;
}

export function baseEntryOf(record: SyncRecord): BaseEntry {
  return { updatedAt: record.updatedAt, hash: syncRecordHash(record) };
}
