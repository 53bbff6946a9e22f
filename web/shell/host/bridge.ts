// Page side of the desktop bridge. The desktop web-view shell injects `window.__QUILLMAR_IPC__`; in a plain
// browser it is absent and every call rejects with "not in the desktop host".
// (Interim form: the host bridge module replaces this file.)

interface IpcGlobal {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

function ipc(): IpcGlobal | undefined {
  if (typeof window === "undefined") return undefined;
  return (window as unknown as { __QUILLMAR_IPC__?: IpcGlobal }).__QUILLMAR_IPC__;
}

/** True inside the desktop host: its bridge exists, or the page came from the host's own scheme. */
export function isDesktopRuntime(): boolean {
  if (typeof window === "undefined") return false;
  if (ipc()) return true;
  try {
    return window.location.protocol === "quillmar:";
  } catch {
    return false;
  }
}

export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = ipc();
  if (!bridge) return Promise.reject("not in the desktop host");
  return bridge.invoke(command, args) as Promise<T>;
}
