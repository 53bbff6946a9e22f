// The merge of local and remote sync records: per record id, which side wins, what the service must
// receive and what this device must apply. Pure: storage and transport are elsewhere.
import {
  CONFLICT_TYPES,
  type BaseEntry,
  syncRecordHash,
  type ConflictChoice,
  type SyncBase,
  type SyncConflict,
  type SyncRecord,
  type SyncType,
} from "./records";

export interface LwwDecision {
  winner: SyncRecord;
  conflict: boolean;
}

/** Later `updatedAt` wins; at equal times equal content keeps the local record, else the greater device id wins (a conflict). */
export function lastWriterWins(local: SyncRecord | undefined, remote: SyncRecord): LwwDecision {
  if (!local) return { winner: remote, conflict: false };
  if (local.updatedAt !== remote.updatedAt) {
    return { winner: local.updatedAt > remote.updatedAt ? local : remote, conflict: false };
  }
  if (JSON.stringify(local.payload) === JSON.stringify(remote.payload) && Boolean(local.deleted) === Boolean(remote.deleted)) {
    return { winner: local, conflict: false };
  }
  return { winner: remote.deviceId > local.deviceId ? remote : local, conflict: true };
}

export interface MergeOptions {
  base?: SyncBase;
  /** ids with an unresolved conflict: left as they are */
  pinned?: ReadonlySet<string>;
  /** resolved conflicts whose choice is not yet confirmed pushed */
  authoritative?: ReadonlyMap<string, SyncRecord>;
  conflictTypes?: readonly SyncType[];
  /** The content hash the merge compares and keeps in the base (default `syncRecordHash`). */
  hash?: (record: SyncRecord) => string;
}

export interface MergeResult {
  merged: SyncRecord[];
  conflicts: SyncConflict[];
  toPush: SyncRecord[];
  toApply: SyncRecord[];
  base: SyncBase;
}

export function makeConflict(local: SyncRecord, remote: SyncRecord, now: number): SyncConflict {
  return {
    id: "c_" + local.id + "_" + now.toString(36),
    recordId: local.id,
    type: local.type,
    entityId: local.entityId,
    local,
    remote,
    detectedAt: now,
    resolved: false,
  };
}

function byId(records: readonly SyncRecord[]): Map<string, SyncRecord> {
  const m = new Map<string, SyncRecord>();
  for (const r of records) m.set(r.id, r);
  return m;
}

export function mergeSyncRecords(
  localRecords: readonly SyncRecord[],
  remoteRecords: readonly SyncRecord[],
  now: number,
  options: MergeOptions = {},
): MergeResult {
  const pinned = options.pinned ?? new Set<string>();
  const authoritative = options.authoritative ?? new Map<string, SyncRecord>();
  const tracked = new Set<string>(options.conflictTypes ?? CONFLICT_TYPES);
  const base: SyncBase = { ...(options.base ?? {}) };
  const hashOf = options.hash ?? syncRecordHash;
  const entryOf = (r: SyncRecord): BaseEntry => ({ updatedAt: r.updatedAt, hash: hashOf(r) });
  const out: MergeResult = { merged: [], conflicts: [], toPush: [], toApply: [], base };
  const local = byId(localRecords);
  const remote = byId(remoteRecords);
  const ids = new Set([...local.keys(), ...remote.keys()]);

  for (const id of ids) {
    const L = local.get(id);
    const R = remote.get(id);
    const isTracked = tracked.has((L ?? R)!.type);
    const take = (r: SyncRecord, how: "push" | "apply" | "keep", rebase: SyncRecord | null) => {
      out.merged.push(r);
      if (how === "push") out.toPush.push(r);
      if (how === "apply") out.toApply.push(r);
      if (rebase && isTracked) base[id] = entryOf(rebase);
    };

    const A = authoritative.get(id);
    if (A) {
      out.merged.push(A);
      out.toPush.push(A);
      base[id] = entryOf(A);
      continue;
    }
    if (pinned.has(id)) {
      if (L) out.merged.push(L);
      continue;
    }
    if (!L) {
      take(R!, "apply", R!);
      continue;
    }
    if (!R) {
      take(L, "push", L);
      continue;
    }
    const localHash = hashOf(L);
    const remoteHash = hashOf(R);
    if (localHash === remoteHash) {
      take(R, "keep", R.updatedAt >= L.updatedAt ? R : L);
      continue;
    }
    const agreed = isTracked ? base[id] : undefined;
    if (agreed) {
      const localChanged = agreed.hash !== localHash;
      const remoteChanged = agreed.hash !== remoteHash;
      if (localChanged && remoteChanged) {
        out.conflicts.push(makeConflict(L, R, now));
        out.merged.push(L);
      } else if (remoteChanged) {
        take(R, "apply", R);
      } else {
        take(L, "push", L);
      }
      continue;
    }
    const { winner, conflict } = lastWriterWins(L, R);
    if (conflict) out.conflicts.push(makeConflict(L, R, now));
    take(winner, winner === L ? "push" : "apply", winner);
  }
  return out;
}

/** The chosen side of a conflict stamped now (deletion kept): what the next merge treats as authoritative. */
export function resolvedRecord(conflict: SyncConflict, choice: ConflictChoice, now: number = Date.now()): SyncRecord {
  const chosen = choice === "local" ? conflict.local : conflict.remote;
  return { ...chosen, updatedAt: now, deleted: Boolean(chosen.deleted) };
}
