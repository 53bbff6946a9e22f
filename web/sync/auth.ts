// The sign-in state as the rest of the page reads it: the cloud token, which the secret store loads into
// memory once at start-up (so reads are synchronous), and the event that announces a change.
import { getSecret, loadSecrets, SECRET_KEYS } from "../host/secrets";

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
