// Start-up work that must finish before the shell shows: the local database for the remembered space.
// A failure never blocks the shell: the store falls back to local storage.
let started: Promise<void> | null = null;

async function openStores(): Promise<void> {
  // The repository hook-up lands with the store (initRepository over the remembered space).
}

/** Runs once per page, however often the gate mounts (strict mode mounts it twice). */
export function startLocalStore(): Promise<void> {
  started ??= openStores();
  return started;
}
