// Start-up work that must finish before the shell shows: the local database for the remembered account
// space. `initRepository` never rejects; on failure the store runs on local storage until the next reload.
import { initRepository, rememberedSpace } from "../../store";

let started: Promise<void> | null = null;

/** The space to open when none is remembered: the sync engine's linked account once sync exists. */
function bootAccountFallback(): string | null {
  return null;
}

async function openStores(): Promise<void> {
  await initRepository(rememberedSpace(bootAccountFallback()));
}

/** Runs once per page, however often the gate mounts (strict mode mounts it twice). */
export function startLocalStore(): Promise<void> {
  started ??= openStores();
  return started;
}
