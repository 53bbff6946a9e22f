// One book across devices. Book ids are local: a book imported from its contents gets an id salted with
// the import time, so the same file has different ids on two devices. Records therefore carry the book's
// fingerprint (`bookHash`), and a record that arrives for a book id this device lacks is placed on the
// local book with that fingerprint. The content hash that sync compares leaves the local book id out (the
// fingerprint stands in for it), so a record placed on another id here still equals its remote copy and
// is not sent back and forth.
import { syncRecordHash, type SyncRecord } from "./records";

/** A real fingerprint (not "unknown" or "global"). */
export function isBookFingerprint(bookHash: string): boolean {
  return typeof bookHash === "string" && bookHash.startsWith("h_");
}

/**
 * The hash sync compares and keeps as the agreed version: `syncRecordHash` except that a payload's
 * `bookId` counts as the record's fingerprint, and the write counter `syncVersion` (each device counts its
 * own writes) does not count.
 */
export function syncCompareHash(record: SyncRecord): string {
  const p = record.payload;
  if (!p || typeof p !== "object" || Array.isArray(p)) return syncRecordHash(record);
  const o = p as Record<string, unknown>;
  if (!("bookId" in o) && !("syncVersion" in o)) return syncRecordHash(record);
  const { syncVersion: _v, ...rest } = o;
  if ("bookId" in rest && isBookFingerprint(record.bookHash)) rest.bookId = record.bookHash;
  return syncRecordHash({ payload: rest, deleted: record.deleted });
}
