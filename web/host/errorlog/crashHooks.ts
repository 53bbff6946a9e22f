// Window error and unhandled-rejection hooks that record crashes in the local error log.
import { logEvent } from "./telemetry";

let installed: (() => void) | null = null;

function describe(reason: unknown, fallback: string): { message: string; stack?: string } {
  if (reason instanceof Error) return { message: reason.message || fallback, stack: reason.stack };
  if (reason === undefined || reason === null || reason === "") return { message: fallback };
  return { message: String(reason) };
}

/** Installs the hooks once per page; returns the function that removes them. */
export function installCrashHooks(appVersion: string): () => void {
  if (installed || typeof window === "undefined") return () => undefined;
  const onError = (ev: ErrorEvent) => {
    const err = ev.error instanceof Error ? ev.error : undefined;
    logEvent({ kind: "crash", message: err?.message || ev.message || "window.onerror", stack: err?.stack, appVersion });
  };
  const onRejection = (ev: PromiseRejectionEvent) => {
    const { message, stack } = describe(ev.reason, "unhandled rejection");
    logEvent({ kind: "crash", message, stack, appVersion });
  };
  window.addEventListener("error", onError);
  window.addEventListener("unhandledrejection", onRejection);
  const remove = () => {
    window.removeEventListener("error", onError);
    window.removeEventListener("unhandledrejection", onRejection);
    if (installed === remove) installed = null;
  };
  installed = remove;
  return remove;
}
