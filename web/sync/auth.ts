// The sign-in state as the rest of the page reads it: the cloud token, which the secret store loads into
// memory once at start-up (so reads are synchronous), the request headers built from it, and the event
// that announces a change.
import { getSecret, loadSecrets, removeSecret, SECRET_KEYS, setSecret } from "../host/secrets";

/** Window event dispatched whenever the sign-in state changes (no detail). */
export const AUTH_CHANGED_EVENT = "qm-auth-changed";

/** Loads the secret store into memory once (start-up) and gives the token; later calls reuse that load. */
export async function loadAuthToken(): Promise<string> {
  try {
    await loadSecrets();
  } catch {
    // unreadable storage reads as signed out
  }
  return getAuthToken();
}

/** The stored token trimmed, or "" when none is stored, storage failed or nothing is loaded yet. */
export function getAuthToken(): string {
  try {
    return (getSecret(SECRET_KEYS.syncToken) ?? "").trim();
  } catch {
    return "";
  }
}

/** Signed in to the cloud: a token is stored and it is not a local-use token ("local:…"). */
export function isLoggedIn(): boolean {
  const t = getAuthToken();
  return t !== "" && !t.startsWith("local:");
}

/** Keeps the token of a successful sign-in (the account panel); an empty token stores nothing. */
export function setAuthToken(token: string): Promise<void> {
  const t = token.trim();
  return t ? setSecret(SECRET_KEYS.syncToken, t) : removeSecret(SECRET_KEYS.syncToken);
}

/** JSON request headers with the bearer token (sent even when empty); `extra` overrides. */
export function authHeaders(extra: Record<string, string> = {}): Record<string, string> {
  return { "Content-Type": "application/json", Authorization: "Bearer " + getAuthToken(), ...extra };
}

/** Drops a token the service rejected (status 401) and announces it; with no token stored nothing happens. */
export function clearAuthToken(): void {
  let stored: string | null = null;
  try {
    stored = getSecret(SECRET_KEYS.syncToken);
  } catch {
    stored = null;
  }
  if (stored === null) return;
  void removeSecret(SECRET_KEYS.syncToken);
  notifyAuthChanged();
}

/** Tells every listener to read the sign-in state again. */
export function notifyAuthChanged(): void {
  try {
    window.dispatchEvent(new Event(AUTH_CHANGED_EVENT));
  } catch {
    // no window (workers, tests): nobody listens
  }
}
