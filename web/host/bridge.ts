// The one page-side caller of the desktop host's bridge (window.__QUILLMAR_IPC__). Every host and
// plugin call of the front-end goes through `invoke`; host events arrive through `listen`.
//
// Contract:
// - `invoke` resolves the command's JSON value, or an ArrayBuffer for byte replies;
// - it rejects with the plain failure value — a `{code, message}` object or a text — never an Error;
// - outside the desktop host it rejects with the text NOT_IN_DESKTOP, so the same code runs in a browser.

/** The rejection text when the page does not run inside the desktop host. */
export const NOT_IN_DESKTOP = "not in the desktop host";

/** The host's command error record (book commands). */
export interface CommandError {
  code: number;
  message: string;
}

/** What a failed call rejects with: a CommandError object or a message text. */
export type Failure = CommandError | string;

export type InvokeArgs = Record<string, unknown> | ArrayBuffer | ArrayBufferView;

export interface InvokeOptions {
  /** Extra request headers (plugin calls that upload raw bytes pass their arguments here). */
  headers?: Record<string, string>;
}

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

interface QuillmarIpc {
  invoke(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  listen(event: string, handler: (e: HostEvent<unknown>) => void): number;
  unlisten(event: string, id: number): void;
  onBeforeExit(handler: (() => Promise<void> | void) | null): void;
}

declare global {
  interface Window {
    __QUILLMAR_IPC__?: QuillmarIpc;
  }
}

function bridge(): QuillmarIpc | undefined {
  return typeof window === "undefined" ? undefined : window.__QUILLMAR_IPC__;
}

/** True inside the desktop host: the bridge exists or the page is served from the app scheme. */
export function isDesktopRuntime(): boolean {
  if (bridge()) return true;
  return typeof location !== "undefined" && location.protocol === "quillmar:";
}

export function isCommandError(v: unknown): v is CommandError {
  return (
    typeof v === "object" && v !== null && typeof (v as CommandError).code === "number" &&
    typeof (v as CommandError).message === "string"
  );
}

/** A failure as one line of text, for messages and logs. */
export function failureText(v: unknown): string {
  if (typeof v === "string") return v;
  if (isCommandError(v)) return v.message;
  if (v instanceof Error) return v.message;
  return String(v);
}

// Whatever the transport threw, the caller sees a plain value.
function toFailure(e: unknown): Failure {
  if (typeof e === "string" || isCommandError(e)) return e;
  return failureText(e);
}

/** Calls a host command ("read_book_bytes") or a plugin command ("plugin:fs|exists"). */
export async function invoke<T = unknown>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  const ipc = bridge();
  if (!ipc) throw NOT_IN_DESKTOP;
  try {
    return (await ipc.invoke(cmd, args ?? {}, options)) as T;
  } catch (e) {
    throw toFailure(e);
  }
}

/** Listens to a host event; resolves the function that stops listening. */
export async function listen<T = unknown>(event: string, handler: (e: HostEvent<T>) => void): Promise<() => void> {
  const ipc = bridge();
  if (!ipc) throw NOT_IN_DESKTOP;
  const id = ipc.listen(event, handler as (e: HostEvent<unknown>) => void);
  let active = true;
  return () => {
    if (active) ipc.unlisten(event, id);
    active = false;
  };
}

/**
 * Registers the page's last work before the host exits (flush and persist). The host hides the window,
 * awaits this for up to two seconds, then ends. Outside the desktop host it does nothing.
 */
export function onBeforeExit(handler: (() => Promise<void> | void) | null): void {
  bridge()?.onBeforeExit(handler);
}
