import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { __resetSecrets, getSecret, setSecret } from "../host/secrets";
import { AUTH_CHANGED_EVENT, authHeaders, clearAuthToken, getAuthToken, isLoggedIn, notifyAuthChanged, setAuthToken } from "./auth";
import { joinUrl } from "./cloudBase";
import { deviceHeaders } from "./device";
import { startFakeCloud, type RunningFakeCloud } from "./fakeCloud";
import { signInOrRegister } from "./signIn";

let events = 0;
beforeEach(() => {
  events = 0;
  const win = new EventTarget();
  win.addEventListener(AUTH_CHANGED_EVENT, () => events++);
  vi.stubGlobal("window", win);
});
afterEach(() => {
  vi.unstubAllGlobals();
  __resetSecrets();
});

describe("token and headers", () => {
  it("headers carry the bearer token, also when empty; extra fields override", async () => {
    expect(authHeaders()).toEqual({ "Content-Type": "application/json", Authorization: "Bearer " });
    await setSecret("qm.sync.token", " t1 ");
    expect(authHeaders({ "X-A": "1", "Content-Type": "text/plain" })).toEqual({ "Content-Type": "text/plain", Authorization: "Bearer t1", "X-A": "1" });
  });

  it.each([
    ["no token stored: nothing, no event", null, 0],
    ["a token stored: removed, one event", "t1", 1],
    ["a blank token stored: removed, one event", "  ", 1],
  ])("clearAuthToken with %s", async (_name, stored, expected) => {
    if (stored !== null) await setSecret("qm.sync.token", stored);
    clearAuthToken();
    expect(getSecret("qm.sync.token")).toBeNull();
    expect(events).toBe(expected);
  });

  it("notifyAuthChanged dispatches one plain event; without a window it does nothing", () => {
    notifyAuthChanged();
    expect(events).toBe(1);
    vi.stubGlobal("window", undefined);
    expect(() => notifyAuthChanged()).not.toThrow();
  });

  it("setAuthToken keeps a token in the secret store and an empty one as none", async () => {
    await setAuthToken(" tok ");
    expect(getSecret("qm.sync.token")).toBe("tok");
    expect(isLoggedIn()).toBe(true);
    await setAuthToken("");
    expect(getSecret("qm.sync.token")).toBeNull();
    expect(isLoggedIn()).toBe(false);
  });
});

describe("a token the service no longer accepts", () => {
  let cloud: RunningFakeCloud;
  beforeAll(async () => {
    cloud = await startFakeCloud();
  });
  afterAll(() => cloud.close());

  // What every cloud caller does with a reply: drop the token on 401 before reporting.
  async function pull(accountId: string): Promise<number> {
    const res = await fetch(joinUrl(cloud.url, `/api/sync/pull?accountId=${encodeURIComponent(accountId)}&since=`), {
      headers: { ...authHeaders(), ...deviceHeaders() },
    });
    if (res.status === 401) clearAuthToken();
    return res.status;
  }

  it("a fresh token is accepted; once it expires the 401 signs the user out everywhere with one event", async () => {
    const out = await signInOrRegister(cloud.url, "reader@example.cn", "password-1");
    if (!out.ok) throw new Error(out.message);
    await setAuthToken(out.result.token);
    expect(await pull(out.result.accountId)).toBe(200);
    expect(getAuthToken()).toBe(out.result.token);

    cloud.expireTokens(out.result.token);
    expect(await pull(out.result.accountId)).toBe(401);
    expect(isLoggedIn()).toBe(false);
    expect(events).toBe(1);

    // signing in again brings a new token that works
    const again = await signInOrRegister(cloud.url, "reader@example.cn", "password-1");
    if (!again.ok) throw new Error(again.message);
    await setAuthToken(again.result.token);
    expect(await pull(again.result.accountId)).toBe(200);
  });
});
