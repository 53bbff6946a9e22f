// Start-up work that must finish before the shell shows: the local database for the remembered account
// space, and the stored secrets (read synchronously later by sync and the AI engines). Neither blocks the
// shell: the store falls back to local storage, secrets to an empty in-memory set.
import { initRepository, rememberedSpace, saveEverythingNow } from "../../store";
import { onBeforeExit } from "../../host/bridge";
import { loadSecrets } from "../../host/secrets";
import { syncAccountForBoot } from "../../sync";

let started: Promise<void> | null = null;

async function openStores(): Promise<void> {
  await Promise.allSettled([loadSecrets(), initRepository(rememberedSpace(syncAccountForBoot()))]);
  // Before the desktop program quits it asks the page to write out pending changes (bounded wait).
  onBeforeExit(() => saveEverythingNow());
}

/** Runs once per page, however often the gate mounts (strict mode mounts it twice). */
export function startLocalStore(): Promise<void> {
  started ??= openStores();
  return started;
}
