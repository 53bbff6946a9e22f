// Signing in and out as the account panel does it: the token, the account's database space, and turning
// sync on or off for the account.
import { getSecret, removeSecret, SECRET_KEYS, setSecret } from "../../host/secrets";
import { adoptLocalData, switchSpace } from "../../store";
import { getAuthToken, notifyAuthChanged, setAuthToken } from "../auth";
import { cloudBaseUrl } from "../cloudBase";
import { generatePassphrase } from "../crypto";
import type { SyncEngine } from "../engine";
import { pageStorage } from "../kvStore";
import type { SignInResult } from "../signIn";

/** Local storage: the account name of the last sign-in (not a secret). */
export const EMAIL_KEY = "qm.sync.email";

export interface SessionDeps {
  engine: SyncEngine;
  serverUrl: string;
  switchSpace(accountId: string | null): Promise<void>;
  adoptLocalData(accountId: string): Promise<boolean>;
  generatePassphrase(): string;
  log: Pick<Console, "warn">;
}

export function pageSessionDeps(engine: SyncEngine): SessionDeps {
  return { engine, serverUrl: cloudBaseUrl, switchSpace, adoptLocalData, generatePassphrase, log: console };
}

export function storedAccountName(): string {
  try {
    return pageStorage()?.getItem(EMAIL_KEY) ?? "";
  } catch {
    return "";
  }
}

function storeAccountName(name: string): void {
  try {
    pageStorage()?.setItem(EMAIL_KEY, name);
  } catch {
    // the name is only shown
  }
}

export const storedPassword = () => getSecret(SECRET_KEYS.syncPassword) ?? "";
export const storedPassphrase = () => getSecret(SECRET_KEYS.syncPassphrase) ?? "";

// A sign-out the user asked for: the auth event it sends is not an expired sign-in.
let ownSignOut = false;

/** True while the auth event of a sign-out the user asked for is being delivered. */
export function isOwnSignOut(): boolean {
  return ownSignOut;
}

/**
 * Step one of a sign-in (the token, the name, the password, the event); the rest — sync turned on for the
 * account and the account's space — runs in `finishSignIn`, whose failures leave the user signed in.
 */
export async function beginSignIn(result: SignInResult, password: string): Promise<void> {
  await setAuthToken(result.token);
  storeAccountName(result.email);
  await setSecret(SECRET_KEYS.syncPassword, password.trim());
  notifyAuthChanged();
}

export async function finishSignIn(result: SignInResult, deps: SessionDeps): Promise<void> {
  const { engine } = deps;
  const accountId = result.accountId;
  if (!getAuthToken()) return;
  engine.updateSettings({ serverUrl: deps.serverUrl, accountId });
  try {
    // a sync still on for another account (its token dropped by the service) takes the first-time branch too
    if (engine.settings().enabled && !engine.isAccountChanged(accountId)) {
      const passphrase = storedPassphrase();
      if (!engine.isUnlocked() && passphrase) await engine.unlock(passphrase).catch(() => undefined);
      await deps.switchSpace(accountId);
      return;
    }
    let passphrase = storedPassphrase();
    if (!passphrase) {
      passphrase = deps.generatePassphrase();
      await setSecret(SECRET_KEYS.syncPassphrase, passphrase);
    }
    if (engine.isAccountChanged(accountId)) engine.switchAccount(accountId);
    await engine.enableWithPassphrase(passphrase, deps.serverUrl, accountId);
    await deps.adoptLocalData(accountId);
    await deps.switchSpace(accountId);
    void engine.sync({ force: true }).catch(() => undefined);
  } catch (e) {
    deps.log.warn("[sync] turning sync on after sign-in failed", e);
  }
}

export async function signOut(deps: SessionDeps): Promise<void> {
  await removeSecret(SECRET_KEYS.syncToken);
  if (deps.engine.settings().enabled) deps.engine.updateSettings({ enabled: false });
  try {
    await deps.switchSpace(null);
  } catch (e) {
    deps.log.warn("[sync] back to the local space failed", e);
  }
  ownSignOut = true;
  try {
    notifyAuthChanged();
  } finally {
    ownSignOut = false;
  }
}

/**
 * A passphrase from another device of the account: stored, the key derived from it, and this device's
 * records sent again under it.
 */
export async function adoptSyncPassphrase(passphrase: string, engine: SyncEngine): Promise<void> {
  const p = passphrase.trim();
  await engine.adoptPassphrase(p);
  await setSecret(SECRET_KEYS.syncPassphrase, p);
  void engine.sync({ force: true }).catch(() => undefined);
}
