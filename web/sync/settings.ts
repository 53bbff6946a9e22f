// The sync settings of this installation (one record, not per account).
import { readJsonValue, type SyncKeyValueStore } from "./kvStore";
import { SYNC_KEYS } from "./keys";
import { isSyncType, SYNC_TYPES, type SyncType } from "./records";

export interface SyncSettings {
  enabled: boolean;
  /** the service's base address, written at sign-in */
  serverUrl: string;
  /** the signed-in account whose data is synced */
  accountId: string;
  /** which record types are queued */
  types: SyncType[];
  /** minutes between automatic runs; 0 or less: none */
  autoIntervalMin: number;
  /** the account the local queue and state belong to */
  linkedAccountId: string;
}

export function defaultSyncSettings(): SyncSettings {
  return { enabled: false, serverUrl: "", accountId: "", types: [...SYNC_TYPES], autoIntervalMin: 15, linkedAccountId: "" };
}

/** Each field checked on its own: a wrong field takes its default, an unreadable value gives all defaults. */
export function parseSyncSettings(value: unknown): SyncSettings {
  const d = defaultSyncSettings();
  if (!value || typeof value !== "object" || Array.isArray(value)) return d;
  const v = value as Record<string, unknown>;
  const text = (x: unknown) => (typeof x === "string" ? x : "");
  return {
    enabled: v.enabled === true,
    serverUrl: text(v.serverUrl),
    accountId: text(v.accountId),
    types: Array.isArray(v.types) ? v.types.filter(isSyncType) : d.types,
    autoIntervalMin: typeof v.autoIntervalMin === "number" && Number.isFinite(v.autoIntervalMin) ? v.autoIntervalMin : d.autoIntervalMin,
    linkedAccountId: text(v.linkedAccountId),
  };
}

export function readSyncSettings(store: SyncKeyValueStore): SyncSettings {
  return parseSyncSettings(readJsonValue(store, SYNC_KEYS.settings));
}

export function writeSyncSettings(store: SyncKeyValueStore, settings: SyncSettings): void {
  store.set(SYNC_KEYS.settings, JSON.stringify(settings));
}
