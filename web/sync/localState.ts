// One account's sync state beside the database: the queue of changes not yet pushed, the recorded
// conflicts, the base of last agreed versions and the service's cursor. Each operation reads the whole
// value, changes it and writes it back.
import { readJsonValue, type SyncKeyValueStore } from "./kvStore";
import { LOCAL_ACCOUNT, SYNC_KEYS } from "./keys";
import type { BaseEntry, ConflictChoice, SyncBase, SyncConflict, SyncRecord, SyncType } from "./records";

/** Unresolved conflicts kept at most. */
export const MAX_UNRESOLVED_CONFLICTS = 50;
/** Resolved conflicts are kept this long after they were found (7 days). */
export const RESOLVED_CONFLICT_TTL_MS = 604_800_000;

export interface AccountSyncState extends SyncKeyValueStore {
  readonly accountKey: string;
  readQueue(): SyncRecord[];
  enqueue(record: SyncRecord, types: readonly SyncType[]): void;
  dequeue(ids: Iterable<string>): void;
  clearQueue(): void;
  readConflicts(): SyncConflict[];
  addConflicts(found: readonly SyncConflict[], now?: number): SyncConflict[];
  /** `chosen`: the record the resolution made authoritative. */
  markConflictResolved(id: string, choice?: ConflictChoice, chosen?: SyncRecord): void;
  confirmConflict(id: string): void;
  countUnresolved(): number;
  readBase(): SyncBase;
  writeBase(base: SyncBase): void;
  readCursor(): string;
  writeCursor(cursor: string): void;
}

function listAt<T>(store: SyncKeyValueStore, key: string): T[] {
  const v = readJsonValue(store, key);
  return Array.isArray(v) ? (v as T[]) : [];
}

function isBaseEntry(v: unknown): v is BaseEntry {
  if (!v || typeof v !== "object") return false;
  const e = v as Record<string, unknown>;
  return typeof e.updatedAt === "number" && typeof e.hash === "string";
}

/**
 * The state of one account: every key gets "@" and the trimmed account id ("@__local__" with none).
 * Made afresh for each use, so a change of account moves later reads and writes to the other keys.
 */
export function scopedSyncStore(store: SyncKeyValueStore, accountId: string): AccountSyncState {
  const accountKey = (accountId ?? "").trim() || LOCAL_ACCOUNT;
  const scoped = (key: string) => key + "@" + accountKey;
  const kv: SyncKeyValueStore = {
    get: (key) => store.get(scoped(key)),
    set: (key, value) => store.set(scoped(key), value),
  };
  const writeQueue = (q: SyncRecord[]) => kv.set(SYNC_KEYS.queue, JSON.stringify(q));
  const writeConflicts = (c: SyncConflict[]) => kv.set(SYNC_KEYS.conflicts, JSON.stringify(c));
  const readConflicts = () => listAt<SyncConflict>(kv, SYNC_KEYS.conflicts);
  const readQueue = () => listAt<SyncRecord>(kv, SYNC_KEYS.queue);
  const updateConflict = (id: string, change: (c: SyncConflict) => SyncConflict) => {
    const list = readConflicts();
    if (!list.some((c) => c.id === id)) return;
    writeConflicts(list.map((c) => (c.id === id ? change(c) : c)));
  };

  return {
    ...kv,
    accountKey,
    readQueue,
    enqueue(record, types) {
      if (!types.includes(record.type)) return;
      writeQueue([...readQueue().filter((r) => r.id !== record.id), record]);
    },
    dequeue(ids) {
      const drop = new Set(ids);
      writeQueue(readQueue().filter((r) => !drop.has(r.id)));
    },
    clearQueue: () => writeQueue([]),
    readConflicts,
    addConflicts(found, now = Date.now()) {
      if (found.length === 0) return readConflicts();
      const foundIds = new Set(found.map((c) => c.recordId));
      const all = [...readConflicts().filter((c) => c.resolved || !foundIds.has(c.recordId)), ...found];
      const unresolved = all.filter((c) => !c.resolved).slice(-MAX_UNRESOLVED_CONFLICTS);
      const recentResolved = all.filter((c) => c.resolved && now - c.detectedAt <= RESOLVED_CONFLICT_TTL_MS);
      const kept = [...unresolved, ...recentResolved];
      writeConflicts(kept);
      return kept;
    },
    markConflictResolved(id, choice, chosen) {
      updateConflict(id, (c) => ({
        ...c,
        resolved: true,
        resolvedChoice: choice ?? c.resolvedChoice,
        confirmed: false,
        ...(chosen ? { chosen } : {}),
      }));
    },
    confirmConflict(id) {
      updateConflict(id, (c) => ({ ...c, confirmed: true }));
    },
    countUnresolved: () => readConflicts().filter((c) => !c.resolved).length,
    readBase() {
      const v = readJsonValue(kv, SYNC_KEYS.base);
      if (!v || typeof v !== "object" || Array.isArray(v)) return {};
      const out: SyncBase = {};
      for (const [id, entry] of Object.entries(v as Record<string, unknown>)) {
        if (isBaseEntry(entry)) out[id] = { updatedAt: entry.updatedAt, hash: entry.hash };
      }
      return out;
    },
    writeBase: (base) => kv.set(SYNC_KEYS.base, JSON.stringify(base)),
    readCursor() {
      const v = kv.get(SYNC_KEYS.cursor);
      return typeof v === "string" ? v : "";
    },
    writeCursor: (cursor) => kv.set(SYNC_KEYS.cursor, cursor),
  };
}
