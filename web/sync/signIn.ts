// Sign-in against the cloud service: log in, and register on the fly when the account is new.
import { normalizeAccount, isValidAccount } from "./account";
import { joinUrl, timeoutSignal } from "./cloudBase";
import { SIGN_IN_MESSAGES as M } from "./messages";

/** What a successful sign-in gives; missing fields are empty. */
export interface SignInResult {
  token: string;
  accountId: string;
  email: string;
}

export type SignInOutcome = { ok: true; result: SignInResult } | { ok: false; message: string };

const SIGN_IN_TIMEOUT_MS = 15_000;

/** A failed reply: the body's `message`, else its `error`, else "请求失败 " and the status. */
export class CloudRequestError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
    this.name = "CloudRequestError";
  }
}

function parseBody(text: string): Record<string, unknown> {
  try {
    const v = JSON.parse(text) as unknown;
    return v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/** The error text of a failed reply's body. */
export function replyErrorMessage(body: Record<string, unknown>, status: number): string {
  if (typeof body.message === "string") return body.message;
  if (typeof body.error === "string") return body.error;
  return M.requestFailed + status;
}

const text = (v: unknown) => (typeof v === "string" ? v : "");

async function postCredentials(base: string, path: string, account: string, password: string): Promise<SignInResult> {
  // no token and no device headers: the account and password are the credentials
  const res = await fetch(joinUrl(base, path), {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: account, password }),
    signal: timeoutSignal(SIGN_IN_TIMEOUT_MS),
  });
  const body = parseBody(await res.text());
  if (!res.ok) throw new CloudRequestError(replyErrorMessage(body, res.status), res.status);
  return { token: text(body.token), accountId: text(body.accountId), email: text(body.email) };
}

export function loginAccount(base: string, account: string, password: string): Promise<SignInResult> {
  return postCredentials(base, "/api/auth/login", account, password);
}

export function registerAccount(base: string, account: string, password: string): Promise<SignInResult> {
  return postCredentials(base, "/api/auth/register", account, password);
}

/** The form checks before any request: the message of the first that fails, or null. */
export function checkSignIn(account: string, password: string): string | null {
  const a = normalizeAccount(account);
  if (!a) return M.emptyAccount;
  if (!isValidAccount(a)) return M.invalidAccount;
  if (String(password ?? "").trim().length < 8) return M.shortPassword;
  return null;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : typeof e === "string" ? e : String(e ?? ""));

/** The user-facing message of a failed login or registration that is not "wrong password". */
export function signInFailureMessage(message: string): string {
  if (/internal/i.test(message) || /\b500\b/.test(message)) {
    const bare = message.trim() === "" || message.trim().toLowerCase() === "internal";
    return M.serverInternal + (bare ? M.serverInternalHint : "：" + message);
  }
  if (/failed to fetch|networkerror|load failed|err_/i.test(message)) return M.offline;
  return message || M.generic;
}

const NEW_ACCOUNT = ["账号或密码", "credentials", "401", "404"];
const ACCOUNT_EXISTS = ["已注册", "exists", "409"];

/**
 * The account panel's sign-in: checks, login, and registration when the login says the account is unknown.
 * `capsLockOn`: the panel saw Caps Lock on while the password was typed.
 */
export async function signInOrRegister(
  base: string,
  account: string,
  password: string,
  opts: { capsLockOn?: boolean } = {},
): Promise<SignInOutcome> {
  const a = normalizeAccount(account);
  const pw = String(password ?? "").trim();
  const invalid = checkSignIn(a, pw);
  if (invalid) return { ok: false, message: invalid };
  try {
    return { ok: true, result: await loginAccount(base, a, pw) };
  } catch (e) {
    const loginMessage = errorText(e);
    if (!NEW_ACCOUNT.some((w) => loginMessage.includes(w))) return { ok: false, message: signInFailureMessage(loginMessage) };
  }
  try {
    return { ok: true, result: await registerAccount(base, a, pw) };
  } catch (e) {
    const registerMessage = errorText(e);
    if (ACCOUNT_EXISTS.some((w) => registerMessage.includes(w))) {
      return { ok: false, message: opts.capsLockOn ? M.wrongPasswordCaps : M.wrongPassword };
    }
    return { ok: false, message: signInFailureMessage(registerMessage) };
  }
}
