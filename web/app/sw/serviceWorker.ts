// Start-up step for service workers: inside the desktop host any registration left behind is removed
// (the engine there may not offer service workers at all); in a browser the offline worker is registered.
import { isDesktopRuntime } from "../../host/bridge";

export const SW_URL = "./sw.js?v=4";
const PURGED_KEY = "qm.sw.purged";

/** Unregisters every worker, clears Cache Storage and reloads at most once per session. */
export async function purgeServiceWorkers(
  nav: Navigator = navigator,
  caches: CacheStorage | undefined = globalThis.caches,
  session: Storage = sessionStorage,
  reload: () => void = () => location.reload(),
): Promise<void> {
  try {
    const container = nav.serviceWorker;
    if (!container?.getRegistrations) return;
    const regs = await container.getRegistrations();
    if (regs.length === 0) return;
    await Promise.all(regs.map((r) => r.unregister().catch(() => false)));
    if (caches) {
      const names = await caches.keys();
      await Promise.all(names.map((n) => caches.delete(n).catch(() => false)));
    }
    if (session.getItem(PURGED_KEY) === "1") return;
    session.setItem(PURGED_KEY, "1");
    reload();
  } catch {
    // nothing to do: the page runs without a worker either way
  }
}

export function registerServiceWorker(): void {
  // The dev server has no built worker to offer.
  if (import.meta.env.DEV || !("serviceWorker" in navigator)) return;
  window.addEventListener("load", () => {
    navigator.serviceWorker
      .register(SW_URL)
      .then((reg) => reg.update().catch(() => undefined))
      .catch((err) => console.warn("[sw] 注册失败", err));
  });
}

export function startServiceWorkerStep(): void {
  if (isDesktopRuntime()) void purgeServiceWorkers();
  else if (location.protocol.startsWith("http")) registerServiceWorker();
}
