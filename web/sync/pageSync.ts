// The page's one sync engine, over the page's repository, and the entry points the rest of the page uses.
import { getSecret, SECRET_KEYS } from "../host/secrets";
import { repo, switchSpace } from "../store";
import { isLoggedIn } from "./auth";
import { setDeletionSink } from "./deletes";
import { getDeviceId } from "./device";
import type { SyncEngine, SyncGlue } from "./engine";
import { createSyncEngine } from "./engine";
import { createSyncKeyValueStore } from "./kvStore";
import { createRepoSync, type RepoSync } from "./repoSync";
import { readSyncSettings } from "./settings";

let engine: SyncEngine | null = null;
let page: RepoSync | null = null;

/** The page's engine, made with the given glue on the first call; later calls return it and ignore theirs. */
export function getSyncEngine(glue?: SyncGlue): SyncEngine {
  if (!engine) {
    if (!glue) return installSyncEngine();
    engine = createSyncEngine({ glue, deviceId: getDeviceId });
  }
  return engine;
}

/**
 * Makes the engine once over the page's repository. When sync is on, signed in and a passphrase is stored,
 * the key is derived again from it, so that sync is not locked after every restart (a failure leaves it
 * locked; runs wait for the attempt).
 */
export function installSyncEngine(): SyncEngine {
  if (engine) return engine;
  page = createRepoSync({ repo, store: createSyncKeyValueStore(), deviceId: getDeviceId, switchSpace: (id) => switchSpace(id) });
  engine = page.engine;
  setDeletionSink(page.queueDeletion);
  const passphrase = getSecret(SECRET_KEYS.syncPassphrase);
  if (engine.settings().enabled && isLoggedIn() && passphrase) engine.unlock(passphrase).catch(() => undefined);
  return engine;
}

/** The account whose database space the boot opens: the synced account, when sync is on. */
export function syncAccountForBoot(): string | null {
  const s = readSyncSettings(createSyncKeyValueStore());
  return s.enabled && s.accountId ? s.accountId : null;
}

/** The repository change hook's target. */
export function queueSyncChange(kind: string, id: string, record: unknown): void {
  installSyncEngine();
  page?.queueSyncChange(kind, id, record);
}
