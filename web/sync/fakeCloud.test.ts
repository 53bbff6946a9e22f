// The fake service itself: what later sync and cloud tests rely on.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startFakeCloud, type RunningFakeCloud } from "./fakeCloud";

let cloud: RunningFakeCloud;
let token = "";
let accountId = "";
beforeAll(async () => {
  cloud = await startFakeCloud();
  const res = await fetch(cloud.url + "/api/auth/register", { method: "POST", body: JSON.stringify({ email: "f@example.cn", password: "password-1" }) });
  ({ token, accountId } = (await res.json()) as { token: string; accountId: string });
});
afterAll(() => cloud.close());

const call = (path: string, body?: unknown, device = "dev_a", bearer = token) =>
  fetch(cloud.url + path, {
    method: body === undefined ? "GET" : "POST",
    headers: { "Content-Type": "application/json", Authorization: "Bearer " + bearer, "X-Device-Id": device },
    body: body === undefined ? undefined : JSON.stringify(body),
  }).then(async (r) => ({ status: r.status, body: (await r.json().catch(() => null)) as Record<string, unknown> | null }));

describe("fake cloud service", () => {
  it("pushes, pulls in pages from a cursor, and fetches by id", async () => {
    cloud.pullPageSize = 2;
    const records = ["a", "b", "c"].map((id) => ({ id: "progress:" + id, cipher: { iv: "x", data: "y", alg: "AES-GCM" }, updatedAt: 1, deviceId: "dev_a", type: "progress" }));
    const pushed = await call("/api/sync/push", { accountId, since: null, records });
    expect(pushed.body).toMatchObject({ accepted: 3 });
    const first = await call(`/api/sync/pull?accountId=${accountId}&since=`);
    expect(first.body).toMatchObject({ hasMore: true, records: [{ id: "progress:a" }, { id: "progress:b" }] });
    const second = await call(`/api/sync/pull?accountId=${accountId}&since=${String(first.body!.cursor)}`);
    expect(second.body).toMatchObject({ hasMore: false, records: [{ id: "progress:c" }], cursor: pushed.body!.cursor });
    expect((await call("/api/sync/fetch", { accountId, ids: ["progress:c", "progress:zz"] })).body).toEqual({ records: [records[2]] });
  });

  it.each([
    ["an unknown token", () => call(`/api/sync/pull?accountId=${accountId}&since=`, undefined, "dev_a", "nope"), 401, null],
    ["a revoked device", () => (cloud.revokeDevice("dev_gone"), call(`/api/sync/pull?accountId=${accountId}&since=`, undefined, "dev_gone")), 403, "device_revoked"],
    ["a device over the limit", () => ((cloud.deviceLimit = 1), call(`/api/sync/pull?accountId=${accountId}&since=`, undefined, "dev_new")), 403, "device_limit_exceeded"],
    ["another account's id", () => call(`/api/sync/pull?accountId=acc_other&since=`), 403, "account_mismatch"],
  ])("refuses %s", async (_name, request, status, error) => {
    const r = await request();
    expect(r.status).toBe(status);
    if (error) expect(r.body).toEqual({ error });
  });
});
