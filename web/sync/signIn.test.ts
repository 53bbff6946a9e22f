import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { isValidAccount, normalizeAccount } from "./account";
import { startFakeCloud, type RunningFakeCloud } from "./fakeCloud";
import { loginAccount, registerAccount, signInFailureMessage, signInOrRegister } from "./signIn";

describe("account text", () => {
  it.each([
    ["１３８ ００１３-（８０００）", "13800138000", true],
    ["(138) 0013 8000", "13800138000", true],
    ["12800138000", "12800138000", false],
    ["1380013800", "1380013800", false],
    ["ａ＠ｂ．ｃｎ", "a@b.cn", true],
    ["a@b.c", "a@b.c", false],
    ["a@bcn", "a@bcn", false],
    ["a@b.cn", "a@b.cn", true],
    ["first.last@mail.example.org", "first.last@mail.example.org", true],
    ["a@b@c.cn", "a@b@c.cn", false],
    [" a\u3000b@c.cn ", "ab@c.cn", true],
    ["", "", false],
  ])("%j → %j, valid %s", (typed, normal, valid) => {
    expect(normalizeAccount(typed)).toBe(normal);
    expect(isValidAccount(typed)).toBe(valid);
  });
});

describe("failure messages", () => {
  it.each([
    ["internal", "服务端内部错误，请确认服务器已更新到最新代码并重启"],
    ["", "登录失败，请稍后再试"],
    ["Internal Server Error", "服务端内部错误：Internal Server Error"],
    ["请求失败 500", "服务端内部错误：请求失败 500"],
    ["请求失败 5000", "请求失败 5000"],
    ["Failed to fetch", "网络未连接：同步服务器暂不可用"],
    ["Load failed", "网络未连接：同步服务器暂不可用"],
    ["NetworkError when attempting to fetch resource.", "网络未连接：同步服务器暂不可用"],
    ["net::ERR_CONNECTION_REFUSED", "网络未连接：同步服务器暂不可用"],
    ["账号已冻结", "账号已冻结"],
  ])("%j → %j", (message, shown) => {
    expect(signInFailureMessage(message)).toBe(shown);
  });
});

describe("sign-in against the service", () => {
  let cloud: RunningFakeCloud;
  beforeAll(async () => {
    cloud = await startFakeCloud();
  });
  afterAll(() => cloud.close());
  beforeEach(() => {
    cloud.requests.length = 0;
  });

  it("an unknown account (login 404, no body) is registered, with the normalised account and the trimmed password", async () => {
    const out = await signInOrRegister(cloud.url + "/", " ｎｅｗ@example.cn ", "  secret-123  ");
    expect(out).toMatchObject({ ok: true, result: { email: "new@example.cn" } });
    if (!out.ok) return;
    expect(out.result.token).toMatch(/^tok_/);
    expect(out.result.accountId).toMatch(/^acc_/);
    expect(cloud.requests.map((r) => [r.path, r.body])).toEqual([
      ["/api/auth/login", { email: "new@example.cn", password: "secret-123" }],
      ["/api/auth/register", { email: "new@example.cn", password: "secret-123" }],
    ]);
    // credentials only: no token, no device
    expect(cloud.requests[0].headers["content-type"]).toBe("application/json");
    expect(cloud.requests[0].headers.authorization).toBeUndefined();
    expect(cloud.requests[0].headers["x-device-id"]).toBeUndefined();
  });

  it("a known account logs in with one request; each sign-in brings a new token", async () => {
    cloud.addAccount("13800138000", "password-1");
    const a = await signInOrRegister(cloud.url, "138-0013-8000", "password-1");
    const b = await signInOrRegister(cloud.url, "13800138000", "password-1");
    expect(a.ok && b.ok).toBe(true);
    if (a.ok && b.ok) expect(a.result.token).not.toBe(b.result.token);
    expect(cloud.requests.map((r) => r.path)).toEqual(["/api/auth/login", "/api/auth/login"]);
  });

  it.each([
    [false, "密码不正确。可点密码框右侧「显示」核对"],
    [true, "密码不正确（Caps Lock 正开着，密码区分大小写）"],
  ])("a wrong password (login 401, register 409), Caps Lock %s → %s", async (capsLockOn, message) => {
    cloud.addAccount("known@example.cn", "right-password");
    expect(await signInOrRegister(cloud.url, "known@example.cn", "WRONG-PASSWORD", { capsLockOn })).toEqual({ ok: false, message });
    expect(cloud.requests.map((r) => r.path)).toEqual(["/api/auth/login", "/api/auth/register"]);
  });

  it.each([
    ["login 404, register 409 without body", [{ status: 404 }, { status: 409 }], "密码不正确。可点密码框右侧「显示」核对", 2],
    ["login 502 without body: no registration", [{ status: 502 }], "请求失败 502", 1],
    ["login 500 {message: internal}", [{ status: 500, body: { message: "internal" } }], "服务端内部错误，请确认服务器已更新到最新代码并重启", 1],
    ["login 500 without body", [{ status: 500 }], "服务端内部错误：请求失败 500", 1],
    ["login 403 {error: text}", [{ status: 403, body: { error: "账号已停用" } }], "账号已停用", 1],
    ["login 401 credentials, register 503 {message}", [{ status: 401, body: { error: "bad credentials" } }, { status: 503, body: { message: "维护中" } }], "维护中", 2],
    ["login 404, register fails with a non-JSON body", [{ status: 404 }, { status: 418, raw: "<html>teapot</html>" }], "请求失败 418", 2],
  ])("%s → %s", async (_name, replies, message, requests) => {
    cloud.failNext("/api/auth/login", replies[0]);
    if (replies[1]) cloud.failNext("/api/auth/register", replies[1]);
    expect(await signInOrRegister(cloud.url, "someone@example.cn", "password-9")).toEqual({ ok: false, message });
    expect(cloud.requests).toHaveLength(requests);
  });

  it("a success without a JSON body gives empty fields (an empty token reads as signed out)", async () => {
    cloud.failNext("/api/auth/login", { status: 200, raw: "ok" });
    expect(await signInOrRegister(cloud.url, "x@example.cn", "password-9")).toEqual({ ok: true, result: { token: "", accountId: "", email: "" } });
  });

  it.each([
    ["", "x", "请填写邮箱或手机号"],
    [" - ( ) ", "x", "请填写邮箱或手机号"],
    ["12800138000", "password-1", "账号格式不对：邮箱要有 @ 和后缀，手机号要 11 位"],
    ["a@b.cn", "  1234567  ", "密码至少 8 位，新账号也按这个规则设"],
  ])("checks before any request: %j / %j → %s", async (account, password, message) => {
    expect(await signInOrRegister(cloud.url, account, password)).toEqual({ ok: false, message });
    expect(cloud.requests).toHaveLength(0);
  });

  it("login and register report the body's message, else its error, else the status", async () => {
    cloud.failNext("/api/auth/login", { status: 400, body: { message: "m", error: "e" } });
    await expect(loginAccount(cloud.url, "a@b.cn", "password-1")).rejects.toThrow(/^m$/);
    cloud.failNext("/api/auth/register", { status: 400, body: { message: 5, error: "e" } });
    await expect(registerAccount(cloud.url, "a@b.cn", "password-1")).rejects.toThrow(/^e$/);
    cloud.failNext("/api/auth/register", { status: 422, body: [1] });
    await expect(registerAccount(cloud.url, "a@b.cn", "password-1")).rejects.toThrow(/^请求失败 422$/);
  });
});
