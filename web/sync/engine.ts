// The sync engine: queues local changes, and in each run pulls what other devices pushed, fetches the
// service's copies of what changed here, merges, applies the winners, pushes the rest and moves the cursor.
// Everything travels encrypted. One run at a time: a run asked for during a run is done once after it.
import { syncCompareHash } from "./bookIdentity";
import { decryptEnvelope, deriveSyncKey, deriveSyncSalt, encryptRecord } from "./crypto";
import { createSyncKeyValueStore, type SyncKeyValueStore } from "./kvStore";
import { SYNC_KEYS } from "./keys";
import { scopedSyncStore } from "./localState";
import { mergeSyncRecords, resolvedRecord } from "./merge";
import { SYNC_MESSAGES as M } from "./messages";
import { CONFLICT_TYPES, isSyncType, makeSyncRecord, type ConflictChoice, type SyncConflict, type SyncRecord, type SyncType } from "./records";
import { readSyncSettings, writeSyncSettings, type SyncSettings } from "./settings";
import { createSyncTransport, DEVICE_LIMIT, DEVICE_REVOKED, type PushedRecord, type RemoteEnvelope, type SyncTransport } from "./transport";

export type SyncStatus = "idle" | "disabled" | "not-configured" | "syncing" | "ok" | "error";

export interface SyncState {
  status: SyncStatus;
  message: string;
  lastSyncAt: number;
  pushed: number;
  pulled: number;
  conflicts: number;
}

export interface SyncGlue {
  readLocal(): SyncRecord[];
  applyRemote(records: readonly SyncRecord[]): void;
  /** Makes the repository use the account's space. */
  ensureSpace?(accountId: string): Promise<void>;
  store?: SyncKeyValueStore;
}

type Timer = ReturnType<typeof setTimeout>;

export interface SyncEngineDeps {
  glue: SyncGlue;
  store?: SyncKeyValueStore;
  transport?: SyncTransport;
  now?: () => number;
  setTimeout?: (fn: () => void, ms: number) => Timer;
  clearTimeout?: (t: Timer) => void;
  deviceId?: () => string;
  log?: Pick<Console, "error">;
}

export interface SyncEngine {
  subscribe(listener: (state: SyncState) => void): () => void;
  state(): SyncState;
  settings(): SyncSettings;
  updateSettings(patch: Partial<SyncSettings>): SyncSettings;
  enableWithPassphrase(passphrase: string, serverUrl: string, accountId: string): Promise<void>;
  isAccountChanged(accountId: string): boolean;
  switchAccount(accountId: string): void;
  unlock(passphrase: string): Promise<void>;
  isUnlocked(): boolean;
  /**
   * A passphrase from another device of the account: the key is derived from it, and what this device had
   * sent under its former key is sent again (the cursor and base start over).
   */
  adoptPassphrase(passphrase: string): Promise<void>;
  queueChange(type: string, entityId: string, bookHash: string, payload: unknown, deviceId: string): void;
  queueDelete(type: string, entityId: string, bookHash: string, deviceId: string): void;
  conflicts(): SyncConflict[];
  resolveConflict(conflictId: string, choice: ConflictChoice): void;
  sync(options?: { force?: boolean }): Promise<SyncState>;
  scheduleAuto(): void;
  stopAuto(): void;
  nextRetryInMs(): number;
}

export const BATCH_SIZE = 400;
/** Pull replies followed at most in one run. */
export const MAX_PULL_PAGES = 10_000;
const FIRST_RETRY_MS = 1_000;
const MAX_RETRY_MS = 30_000;

export function initialSyncState(): SyncState {
  return { status: "idle", message: M.idle, lastSyncAt: 0, pushed: 0, pulled: 0, conflicts: 0 };
}

/** A cursor as a decimal integer; anything else counts as 0. */
function cursorValue(c: string): bigint {
  return /^\d+$/.test(c) ? BigInt(c) : 0n;
}

function batches<T>(list: readonly T[], size: number): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < list.length; i += size) out.push(list.slice(i, i + size));
  return out;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e ?? ""));

function isRecord(v: unknown): v is SyncRecord {
  if (!v || typeof v !== "object") return false;
  const r = v as Record<string, unknown>;
  return typeof r.id === "string" && isSyncType(r.type) && typeof r.entityId === "string" && typeof r.updatedAt === "number";
}

export function createSyncEngine(deps: SyncEngineDeps): SyncEngine {
  const kv = deps.store ?? deps.glue.store ?? createSyncKeyValueStore();
  const transport = deps.transport ?? createSyncTransport();
  const now = deps.now ?? (() => Date.now());
  const later = deps.setTimeout ?? ((fn, ms) => setTimeout(fn, ms));
  const cancel = deps.clearTimeout ?? ((t) => clearTimeout(t));
  const log = deps.log ?? console;
  const glue = deps.glue;

  let state = initialSyncState();
  const listeners = new Set<(s: SyncState) => void>();
  /** The key and the account it was derived for. */
  let key: { key: CryptoKey; accountId: string } | null = null;
  let unlocking: Promise<unknown> | null = null;
  let autoTimer: Timer | null = null;
  let retryTimer: Timer | null = null;
  let retryDelay = 0;
  let running: Promise<SyncState> | null = null;
  let followUp: { force: boolean; promise: Promise<SyncState> } | null = null;

  const settings = () => readSyncSettings(kv);
  const account = () => scopedSyncStore(kv, settings().accountId);

  function report(patch: Partial<SyncState>): SyncState {
    state = { ...state, ...patch };
    for (const l of [...listeners]) {
      try {
        l(state);
      } catch {
        // a listener's failure is its own
      }
    }
    return state;
  }

  function clearRetry(): void {
    if (retryTimer !== null) cancel(retryTimer);
    retryTimer = null;
    retryDelay = 0;
  }

  /** Schedules the next retry and gives its note ("" with sync off). */
  function scheduleRetry(): string {
    if (!settings().enabled) return "";
    retryDelay = retryDelay ? Math.min(retryDelay * 2, MAX_RETRY_MS) : FIRST_RETRY_MS;
    if (retryTimer !== null) cancel(retryTimer);
    retryTimer = later(() => {
      retryTimer = null;
      void engine.sync();
    }, retryDelay);
    return M.retryNote(Math.round(retryDelay / 1000));
  }

  function stopAuto(): void {
    if (autoTimer !== null) cancel(autoTimer);
    autoTimer = null;
  }

  function scheduleAuto(): void {
    const s = settings();
    if (!s.enabled || !(s.autoIntervalMin > 0)) {
      stopAuto();
      return;
    }
    if (autoTimer !== null) return;
    autoTimer = later(() => {
      autoTimer = null;
      void engine.sync().finally(scheduleAuto);
    }, s.autoIntervalMin * 60_000);
  }

  async function deriveFor(passphrase: string, accountId: string) {
    const derived = deriveSyncSalt(accountId).then((salt) => deriveSyncKey(passphrase, salt));
    unlocking = derived;
    try {
      key = { key: await derived, accountId };
    } finally {
      if (unlocking === derived) unlocking = null;
    }
  }

  const currentKey = (accountId: string) => (key && key.accountId === accountId ? key.key : null);

  async function decryptAll(k: CryptoKey, envelopes: readonly RemoteEnvelope[], into: Map<string, SyncRecord>) {
    const opened = await Promise.all(
      envelopes.map((e) => (e && typeof e === "object" ? decryptEnvelope(k, e.cipher).catch(() => null) : Promise.resolve(null))),
    );
    for (const r of opened) if (isRecord(r)) into.set(r.id, { ...r, deleted: Boolean(r.deleted) });
  }

  async function run(force: boolean): Promise<SyncState> {
    if (unlocking) await unlocking.catch(() => undefined);
    const s = settings();
    if (!s.enabled) return report({ status: "disabled", message: M.disabled });
    if (!s.serverUrl || !s.accountId) return report({ status: "not-configured", message: M.noAccount });
    const k = currentKey(s.accountId);
    if (!k) return report({ status: "not-configured", message: M.locked });
    report({ status: "syncing", message: M.syncing, pushed: 0, pulled: 0 });
    if (glue.ensureSpace) {
      try {
        await glue.ensureSpace(s.accountId);
      } catch (e) {
        log.error("[sync] ensureSpace failed", e);
      }
    }
    const acct = scopedSyncStore(kv, s.accountId);
    try {
      // local candidates: the repository, then queued changes that are not older
      const candidates = new Map<string, SyncRecord>();
      for (const r of glue.readLocal()) candidates.set(r.id, r);
      const queued = acct.readQueue();
      const queuedAt = new Map(queued.map((r) => [r.id, r.updatedAt]));
      for (const r of queued) {
        const c = candidates.get(r.id);
        if (!c || r.updatedAt >= c.updatedAt) candidates.set(r.id, r);
      }
      const base = acct.readBase();
      const stored = acct.readConflicts();
      const pinned = new Set(stored.filter((c) => !c.resolved).map((c) => c.recordId));
      const authoritative = new Map<string, SyncRecord>();
      for (const c of stored) if (c.resolved && !c.confirmed && c.chosen) authoritative.set(c.recordId, c.chosen);

      // pull every page since the stored cursor
      const since = acct.readCursor();
      const remote = new Map<string, SyncRecord>();
      let pullCursor = since;
      let pulledAny = false;
      for (let page = 0; ; page++) {
        const reply = await transport.pull(s.serverUrl, s.accountId, pullCursor);
        if (reply.records.length > 0) pulledAny = true;
        await decryptAll(k, reply.records, remote);
        const moved = reply.cursor !== pullCursor;
        pullCursor = reply.cursor;
        if (!reply.hasMore) break;
        if (!moved || page + 1 >= MAX_PULL_PAGES) throw new Error(M.stuckCursor);
      }

      const tracked = new Set<SyncType>(CONFLICT_TYPES);
      const changedHere = [...candidates.values()].filter((r) => tracked.has(r.type) && base[r.id] && base[r.id].hash !== syncCompareHash(r)).map((r) => r.id);
      const wanted = new Set<string>([...queuedAt.keys(), ...changedHere]);
      if (force) for (const r of candidates.values()) if (tracked.has(r.type)) wanted.add(r.id);

      const hasHistory = Object.keys(base).length > 0 || since !== "" || pulledAny;
      if (wanted.size > 0 && hasHistory) {
        for (const ids of batches([...wanted], BATCH_SIZE)) await decryptAll(k, await transport.fetch(s.serverUrl, s.accountId, ids), remote);
      }

      const mergeIds = new Set<string>([...wanted, ...remote.keys()]);
      if (force) for (const id of candidates.keys()) mergeIds.add(id);
      const local = [...candidates.values()].filter((r) => mergeIds.has(r.id));
      const at = now();
      const merged = mergeSyncRecords(local, [...remote.values()], at, { base, pinned, authoritative, hash: syncCompareHash });

      if (merged.conflicts.length > 0) acct.addConflicts(merged.conflicts, at);
      glue.applyRemote(merged.toApply);

      // only what was queued when the run read the queue leaves it; a change made meanwhile stays queued
      const settled = (ids: Iterable<string>) => {
        const current = new Map(acct.readQueue().map((r) => [r.id, r.updatedAt]));
        acct.dequeue([...ids].filter((id) => queuedAt.has(id) && current.get(id) === queuedAt.get(id)));
      };
      const deviceId = deps.deviceId?.() ?? "";
      let pushCursor = "";
      let pushed = 0;
      const pushedIds = new Set<string>();
      for (const batch of batches(merged.toPush, BATCH_SIZE)) {
        const records: PushedRecord[] = await Promise.all(
          batch.map(async (r) => ({ id: r.id, cipher: await encryptRecord(k, r), updatedAt: r.updatedAt, deviceId: r.deviceId || deviceId, type: r.type })),
        );
        const reply = await transport.push(s.serverUrl, s.accountId, records, since);
        if (reply.cursor) pushCursor = reply.cursor;
        settled(batch.map((r) => r.id));
        for (const r of batch) pushedIds.add(r.id);
        pushed += batch.length;
      }
      // queued changes the merge settled without a push (the service already had them, or the other side won)
      settled([...mergeIds].filter((id) => !pinned.has(id)));

      const a = cursorValue(pullCursor);
      const b = cursorValue(pushCursor);
      acct.writeCursor(String(a > b ? a : b));
      acct.writeBase(merged.base);
      for (const c of acct.readConflicts()) if (c.resolved && !c.confirmed && pushedIds.has(c.recordId)) acct.confirmConflict(c.id);

      clearRetry();
      const n = merged.conflicts.length;
      return report({
        status: "ok",
        message: n > 0 ? M.doneWithConflicts(n) : M.done,
        lastSyncAt: now(),
        pushed,
        pulled: merged.toApply.length,
        conflicts: acct.countUnresolved(),
      });
    } catch (e) {
      const message = errorText(e);
      if (message === DEVICE_REVOKED || message === DEVICE_LIMIT) {
        stopAuto();
        clearRetry();
        return report({ status: "error", message: message === DEVICE_REVOKED ? M.deviceRevoked : M.deviceLimit });
      }
      return report({ status: "error", message: M.failed(message, scheduleRetry()) });
    }
  }

  const queue = (type: string, entityId: string, bookHash: string, payload: unknown, deviceId: string, deleted: boolean) => {
    const s = settings();
    if (!s.enabled || !isSyncType(type)) return;
    scopedSyncStore(kv, s.accountId).enqueue(makeSyncRecord(type, entityId, bookHash, payload, deviceId, now(), deleted), s.types);
  };

  const engine: SyncEngine = {
    subscribe(listener) {
      listeners.add(listener);
      try {
        listener(state);
      } catch {
        // as in report
      }
      return () => listeners.delete(listener);
    },
    state: () => state,
    settings,
    updateSettings(patch) {
      const next = { ...settings(), ...patch };
      writeSyncSettings(kv, next);
      if (patch.enabled === false) {
        key = null;
        stopAuto();
        clearRetry();
        report({ status: "disabled", message: M.turnedOff });
      }
      if ("autoIntervalMin" in patch || patch.enabled === true) {
        stopAuto();
        scheduleAuto();
      }
      return next;
    },
    async enableWithPassphrase(passphrase, serverUrl, accountId) {
      await deriveFor(passphrase, accountId);
      engine.updateSettings({ enabled: true, serverUrl, accountId, linkedAccountId: settings().linkedAccountId || accountId });
    },
    isAccountChanged(accountId) {
      const linked = settings().linkedAccountId;
      return linked !== "" && linked !== accountId;
    },
    switchAccount(accountId) {
      const acct = scopedSyncStore(kv, accountId);
      acct.clearQueue();
      acct.writeCursor("");
      acct.set(SYNC_KEYS.conflicts, "[]");
      acct.writeBase({});
      clearRetry();
      writeSyncSettings(kv, { ...settings(), linkedAccountId: accountId });
      report({ message: M.switchedAccount });
    },
    async unlock(passphrase) {
      const accountId = settings().accountId;
      if (!accountId) throw new Error(M.noAccountForKey);
      await deriveFor(passphrase, accountId);
    },
    isUnlocked: () => key !== null && key.accountId === settings().accountId,
    async adoptPassphrase(passphrase) {
      await engine.unlock(passphrase);
      const acct = account();
      acct.writeCursor("");
      acct.writeBase({});
    },
    queueChange(type, entityId, bookHash, payload, deviceId) {
      queue(type, entityId, bookHash, payload, deviceId, false);
    },
    queueDelete(type, entityId, bookHash, deviceId) {
      queue(type, entityId, bookHash, null, deviceId, true);
    },
    conflicts: () => account().readConflicts(),
    resolveConflict(conflictId, choice) {
      const acct = account();
      const conflict = acct.readConflicts().find((c) => c.id === conflictId);
      if (!conflict) return;
      const picked = resolvedRecord(conflict, choice, now());
      // the choice is a new edit: its payload carries the new time too, so both devices take it over their own
      const p = picked.payload;
      const chosen = p && typeof p === "object" && !Array.isArray(p) && "updatedAt" in p ? { ...picked, payload: { ...p, updatedAt: picked.updatedAt } } : picked;
      acct.enqueue(chosen, settings().types);
      glue.applyRemote([chosen]);
      acct.markConflictResolved(conflictId, choice, chosen);
      report({ conflicts: acct.countUnresolved() });
    },
    sync(options = {}) {
      const force = Boolean(options.force);
      if (!running) {
        running = run(force).finally(() => {
          running = null;
        });
        return running;
      }
      if (followUp) {
        followUp.force ||= force;
        return followUp.promise;
      }
      const next = { force, promise: Promise.resolve(initialSyncState()) };
      next.promise = running.then(
        () => {
          followUp = null;
          return engine.sync({ force: next.force });
        },
        () => {
          followUp = null;
          return engine.sync({ force: next.force });
        },
      );
      followUp = next;
      return next.promise;
    },
    scheduleAuto,
    stopAuto,
    nextRetryInMs: () => (retryTimer !== null ? retryDelay : 0),
  };
  return engine;
}
