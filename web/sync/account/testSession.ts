// Test kit: one signed-out device (a fresh store, its own sync state, timers that never fire) whose
// account panel and sign-in sequences talk to the given service.
import { __resetSecrets } from "../../host/secrets";
import { MemoryStorage, newStore, newWorld } from "../../store/testkit";
import { generatePassphrase } from "../crypto";
import { createSyncKeyValueStore } from "../kvStore";
import { createRepoSync } from "../repoSync";
import type { SessionDeps } from "./session";

export async function newTestSession(serverUrl: string, deviceId = "dev_test") {
  __resetSecrets();
  const store = newStore(newWorld());
  await store.initRepository(null);
  const kv = createSyncKeyValueStore(new MemoryStorage());
  const sync = createRepoSync({ repo: store.repo, store: kv, deviceId: () => deviceId, setTimeout: () => 0 as never, clearTimeout: () => undefined });
  store.repo.setRepoChangeHook(sync.queueSyncChange);
  const session: SessionDeps = {
    engine: sync.engine,
    serverUrl,
    switchSpace: store.switchSpace,
    adoptLocalData: store.adoptLocalData,
    generatePassphrase,
    log: { warn: () => undefined },
  };
  return { store, kv, session };
}
