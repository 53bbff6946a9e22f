// One device's sync: an engine over a repository. The page has one (`pageSync.ts`); tests make one per
// simulated device.
import { createSyncEngine, type SyncEngine, type SyncEngineDeps } from "./engine";
import type { DeletionRequest } from "./deletes";
import type { SyncKeyValueStore } from "./kvStore";
import { createRepoGlue, type RepoGlue, type SyncRepo } from "./repoGlue";

export interface RepoSync {
  engine: SyncEngine;
  glue: RepoGlue;
  /** The repository change hook's target: queues the changed record, except while remote records are written. */
  queueSyncChange(kind: string, id: string, record: unknown): void;
  /** Queues a deletion (the library and the reader report them through the deletion sink). */
  queueDeletion(request: DeletionRequest): void;
}

export interface RepoSyncDeps extends Omit<SyncEngineDeps, "glue" | "store"> {
  repo: SyncRepo;
  store: SyncKeyValueStore;
  deviceId: () => string;
  /** Switches the repository to an account's space. */
  switchSpace?: (accountId: string) => Promise<void>;
}

export function createRepoSync(deps: RepoSyncDeps): RepoSync {
  const now = deps.now ?? (() => Date.now());
  const glue = createRepoGlue(deps.repo, deps.store, deps.deviceId, now);
  const engine = createSyncEngine({
    ...deps,
    store: deps.store,
    glue: { readLocal: glue.readLocal, applyRemote: glue.applyRemote, ensureSpace: deps.switchSpace },
  });
  return {
    engine,
    glue,
    queueSyncChange(kind, id, record) {
      if (glue.applying()) return;
      try {
        const bookId = record && typeof record === "object" ? (record as { bookId?: unknown }).bookId : undefined;
        const hash = typeof bookId === "string" ? glue.bookHashOf(bookId) : "global";
        engine.queueChange(kind, id, hash, record, deps.deviceId());
      } catch {
        // the change itself has happened; only its sync record is missing
      }
    },
    queueDeletion(request) {
      engine.queueDelete(request.type, request.id, glue.bookHashOf(request.bookId), deps.deviceId());
    },
  };
}
