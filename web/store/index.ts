// The page's record store. Everything the user keeps goes through `repo`; the boot opens it with
// `initRepository(rememberedSpace(...))`, sign-in and sync switch spaces.
import { loadBrowserEngine } from "./engine";
import { browserDeps } from "./state";
import { createStore } from "./store";

const store = createStore(browserDeps(loadBrowserEngine));

export const repo = store.repo;
export const initRepository = store.initRepository;
export const rememberedSpace = store.rememberedSpace;
export const switchSpace = store.switchSpace;
export const adoptLocalData = store.adoptLocalData;
export const markDirty = store.markDirty;
export const schedulePersist = store.schedulePersist;
export const persistNow = store.persistNow;
/**
 * Pre-exit / pre-reload hook: flushes dirty tables and saves the database image now. The desktop host
 * calls it before quitting; code that reloads the page awaits it first.
 */
export const saveEverythingNow = store.saveEverythingNow;
/**
 * The save for a page about to go away: when the database is free the dirty tables are written and the image
 * write is issued before this returns; otherwise it starts `saveEverythingNow`.
 */
export const saveOnHide = store.saveOnHide;
export const usesDatabase = store.usesDatabase;
export const currentSpace = store.currentSpace;

export type { Repo } from "./repo";
export type { ChangeKind, RepoChangeHook, DirtyTable } from "./state";
export * from "./records";
export { MIGRATIONS } from "./migrations";
export { migrateDatabase } from "./migrate";
export { MainSqlite } from "./mainSqlite";
