import { describe, expect, it } from "vitest";
import { createFakeCloud } from "../sync/fakeCloud";
import { useServedPage, watchProblems } from "./harness";

// The page and the fake service share one loopback origin, as a deployment serves them: the page's
// cloud base address is that origin with no override.
const cloud = createFakeCloud();
const MARKER = "PLAINTEXT-MARKER-云想衣裳花想容";

// Made with Node's Web Crypto (see sync/crypto.test.ts): Chromium must open it too.
const KNOWN = {
  passphrase: "KnownAnswerPassphrase0123456789x",
  accountId: "acc_known",
  envelope: {
    iv: "AQIDBAUGBwgJCgsM",
    data: "XvXxnA20chh1xrFP7YCFjOos57jlPVcMthfL7lSHM2py29GILxgzgghkAqz/3tQ3tI2WmnG4Jhjy/HiKgDccT8TrTzQ9Ur5c+ygGWezVRFqg7oB/g5+CzbVoog1jFgQOQfxHHzLZVTxvGZxP7f45qkhBgkZYp5bjSJ5C/1nKMEEX6Ki0YWJQ36ZpYx9APve19+DP7BPnz+FKY/uxylyR0CKpEPE6jLQIfRCLtXId88paJST7w/0cog==",
    alg: "AES-GCM",
  },
};

describe("cloud sign-in and sync foundations in Chromium under the desktop CSP", () => {
  const served = useServedPage({ testPage: "sync", routes: [cloud.handle] });

  it("signs in against the page's own origin and keeps the token only in the secret store, across a reload", async () => {
    const p = served.session.page;
    const problems = watchProblems(p);
    await p.goto(served.server.url);
    const signedIn = await p.evaluate(async () => {
      const { sync, ready } = window.__syncProbe!;
      await ready;
      const out = await sync.signInOrRegister(sync.cloudBaseUrl, "chromium@example.cn", "password-1");
      if (!out.ok) return { base: sync.cloudBaseUrl, message: out.message };
      await sync.setAuthToken(out.result.token);
      const local = Object.keys(localStorage).map((k) => k + "=" + localStorage.getItem(k)).join("\n");
      return { base: sync.cloudBaseUrl, token: out.result.token, loggedIn: sync.isLoggedIn(), local };
    });
    expect(signedIn.base + "/").toBe(served.server.url);
    expect(signedIn.loggedIn).toBe(true);
    expect(signedIn.local).not.toContain(signedIn.token!);
    expect(cloud.requests.map((r) => r.path)).toEqual(["/api/auth/login", "/api/auth/register"]);

    await p.reload();
    const token = await p.evaluate(() => window.__syncProbe!.ready);
    expect(token).toBe(signedIn.token);
    // the login of a new account answers 404, which Chromium logs; nothing else may appear
    expect(problems.filter((m) => !m.includes("status of 404"))).toEqual([]);
  });

  it("an unreachable service reads as offline", async () => {
    const p = served.session.page;
    await p.goto(served.server.url);
    const out = await p.evaluate(async () => {
      const { sync } = window.__syncProbe!;
      // port 9 (discard) refuses on loopback
      return sync.signInOrRegister("http://127.0.0.1:9", "a@b.cn", "password-1");
    });
    expect(out).toEqual({ ok: false, message: "网络未连接：同步服务器暂不可用" });
  });

  it("encrypts with Web Crypto before anything leaves the page, opens Node's envelope, and keeps the queue and cursor across a reload", async () => {
    const p = served.session.page;
    await p.goto(served.server.url);
    const run = await p.evaluate(
      async ({ MARKER, KNOWN }) => {
        const { sync, ready } = window.__syncProbe!;
        await ready;
        const known = await sync.deriveSyncKey(KNOWN.passphrase, await sync.deriveSyncSalt(KNOWN.accountId));
        const opened = await sync.decryptEnvelope(known, KNOWN.envelope);

        const out = await sync.signInOrRegister(sync.cloudBaseUrl, "chromium@example.cn", "password-1");
        if (!out.ok) throw new Error(out.message);
        const { accountId } = out.result;
        const key = await sync.deriveSyncKey(sync.generatePassphrase(), await sync.deriveSyncSalt(accountId));
        const rec = sync.makeSyncRecord("note", "m1", "h_1_1", { note: MARKER }, sync.getDeviceId(), 5);
        const res = await fetch(sync.joinUrl(sync.cloudBaseUrl, "/api/sync/push"), {
          method: "POST",
          headers: { ...sync.authHeaders(), ...sync.deviceHeaders() },
          body: JSON.stringify({ accountId, since: null, records: [{ id: rec.id, cipher: await sync.encryptRecord(key, rec), updatedAt: 5, deviceId: rec.deviceId, type: rec.type }] }),
        });
        const { cursor } = (await res.json()) as { cursor: string };

        const kv = sync.createSyncKeyValueStore();
        sync.writeSyncSettings(kv, { ...sync.defaultSyncSettings(), enabled: true, accountId });
        const state = sync.scopedSyncStore(kv, accountId);
        state.enqueue(sync.makeSyncRecord("progress", "b1", "h_1_1", { page: 7 }, sync.getDeviceId(), 6), sync.readSyncSettings(kv).types);
        state.writeCursor(cursor);
        return { opened, cursor, status: res.status, deviceId: sync.getDeviceId() };
      },
      { MARKER, KNOWN },
    );
    expect(run.status).toBe(200);
    expect(run.opened).toMatchObject({ id: "note:m1", payload: { text: "满纸荒唐言" } });
    expect(cloud.dump()).toContain("note:m1");
    expect(cloud.dump()).not.toContain(MARKER);
    expect(cloud.requests.at(-1)!.headers["x-device-id"]).toBe(run.deviceId);

    await p.reload();
    const back = await p.evaluate(() => {
      const { sync } = window.__syncProbe!;
      const kv = sync.createSyncKeyValueStore();
      const state = sync.scopedSyncStore(kv, sync.readSyncSettings(kv).accountId);
      return { queue: state.readQueue().map((r) => [r.id, r.payload]), cursor: state.readCursor(), deviceId: sync.getDeviceId() };
    });
    expect(back).toEqual({ queue: [["progress:b1", { page: 7 }]], cursor: run.cursor, deviceId: run.deviceId });
  });
});
