// The requests every cloud AI call shares: the address, the bearer headers, lenient JSON reading,
// the platform's abort error, and one caller signal linked to a request's own abort controller.
import { clearAuthToken, getAuthToken } from "../../sync/auth";
import { cloudBaseUrl, joinUrl } from "../../sync/cloudBase";

let base = cloudBaseUrl;

/** Points the client at another service (tests: the loopback fake); null goes back to the page's. */
export function __setCloudAiBase(url: string | null): void {
  base = url ?? cloudBaseUrl;
}

export const cloudUrl = (path: string) => joinUrl(base, path);

/** Only the bearer header, for requests without a JSON body. */
export const bearer = (): Record<string, string> => ({ Authorization: "Bearer " + getAuthToken() });

export type Json = Record<string, unknown>;

/** The body as a JSON object; an empty object when it is unreadable or not an object. */
export async function readJson(res: Response): Promise<Json> {
  try {
    const v = (await res.json()) as unknown;
    return v && typeof v === "object" && !Array.isArray(v) ? (v as Json) : {};
  } catch {
    return {};
  }
}

export const str = (v: unknown) => (typeof v === "string" ? v : "");
export const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

/** The server's own message: `message`, else `error`, when either is a non-empty text. */
export const serverMessage = (body: Json) => str(body.message) || str(body.error);

/** A rejected token: drop it and announce the change, then fail with `message`. */
export function signedOut(message: string): never {
  clearAuthToken();
  throw new Error(message);
}

export function abortError(): Error {
  return typeof DOMException === "function" ? new DOMException("The operation was aborted.", "AbortError") : Object.assign(new Error("aborted"), { name: "AbortError" });
}

export const isAbort = (e: unknown) => (e as { name?: unknown } | null)?.name === "AbortError";

/** The request's own controller, aborted also when the caller's signal is; `unlink` removes the link. */
export function linkedController(signal?: AbortSignal): { ctl: AbortController; unlink: () => void } {
  const ctl = new AbortController();
  if (!signal) return { ctl, unlink: () => {} };
  const onAbort = () => ctl.abort();
  if (signal.aborted) ctl.abort();
  else signal.addEventListener("abort", onAbort, { once: true });
  return { ctl, unlink: () => signal.removeEventListener("abort", onAbort) };
}

/** A timer that aborts and remembers it fired; `arm` restarts it. */
export function abortTimer(ctl: AbortController) {
  let handle: ReturnType<typeof setTimeout> | undefined;
  const t = {
    fired: false,
    arm(ms: number) {
      clearTimeout(handle);
      handle = setTimeout(() => {
        t.fired = true;
        ctl.abort();
      }, ms);
    },
    clear: () => clearTimeout(handle),
  };
  return t;
}
