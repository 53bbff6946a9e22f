// One store instance: state, repository and the operations on the database and its spaces.
import { flush, markDirty, persistNow, saveEverythingNow, saveOnHide, schedulePersist } from "./flush";
import { createRepo } from "./repo";
import { adoptLocalData, initRepository, rememberedSpace, switchSpace } from "./spaces";
import { createState, type DirtyTable, type StoreDeps } from "./state";

export function createStore(deps: StoreDeps) {
  const state = createState(deps);
  return {
    state,
    repo: createRepo(state),
    initRepository: (space: string | null) => initRepository(state, space),
    rememberedSpace: (fallback: string | null) => rememberedSpace(state, fallback),
    switchSpace: (space: string | null) => switchSpace(state, space),
    adoptLocalData: (accountId: string) => adoptLocalData(state, accountId),
    markDirty: (table: DirtyTable) => markDirty(state, table),
    schedulePersist: () => schedulePersist(state),
    persistNow: () => persistNow(state),
    flushNow: () => flush(state),
    /** Flushes dirty tables and saves the image now; for the host's pre-exit call and reloads. */
    saveEverythingNow: () => saveEverythingNow(state),
    saveOnHide: () => saveOnHide(state),
    /** True once opened on the database; false in local-storage mode or before opening. */
    usesDatabase: () => state.db !== null,
    currentSpace: () => state.space,
  };
}

export type Store = ReturnType<typeof createStore>;
