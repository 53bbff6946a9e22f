// Records travel to the service only as envelopes: what the fake service keeps has no plaintext, and
// what comes back opens with the account's key only.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { __resetSecrets } from "../host/secrets";
import { authHeaders, setAuthToken } from "./auth";
import { joinUrl } from "./cloudBase";
import { decryptEnvelope, deriveSyncKey, deriveSyncSalt, encryptRecord, generatePassphrase } from "./crypto";
import { deviceHeaders } from "./device";
import { startFakeCloud, type RunningFakeCloud } from "./fakeCloud";
import { makeSyncRecord } from "./records";
import { signInOrRegister } from "./signIn";

const MARKER = "PLAINTEXT-MARKER-落霞与孤鹜齐飞";

let cloud: RunningFakeCloud;
let accountId = "";
beforeAll(async () => {
  cloud = await startFakeCloud();
  const out = await signInOrRegister(cloud.url, "e2ee@example.cn", "password-1");
  if (!out.ok) throw new Error(out.message);
  accountId = out.result.accountId;
  await setAuthToken(out.result.token);
});
afterAll(async () => {
  __resetSecrets();
  vi.unstubAllGlobals();
  await cloud.close();
});

async function post(path: string, body: unknown): Promise<Record<string, unknown>> {
  const res = await fetch(joinUrl(cloud.url, path), { method: "POST", headers: { ...authHeaders(), ...deviceHeaders() }, body: JSON.stringify(body) });
  expect(res.status).toBe(200);
  return (await res.json()) as Record<string, unknown>;
}

describe("encrypted records at the service", () => {
  it("the service keeps no plaintext; the records come back and open with the account's key, not another", async () => {
    const passphrase = generatePassphrase();
    const key = await deriveSyncKey(passphrase, await deriveSyncSalt(accountId));
    const records = [
      makeSyncRecord("highlight", "m1", "h_1_1", { text: MARKER, note: MARKER }, "dev_a", 10),
      makeSyncRecord("setting", "global", "global", { fontSize: 19, marker: MARKER }, "dev_a", 11),
    ];
    const pushed = await Promise.all(
      records.map(async (r) => ({ id: r.id, cipher: await encryptRecord(key, r), updatedAt: r.updatedAt, deviceId: r.deviceId, type: r.type })),
    );
    expect(await post("/api/sync/push", { accountId, since: null, records: pushed })).toEqual({ cursor: expect.any(String), accepted: 2 });

    const dump = cloud.dump();
    expect(dump).toContain("highlight:m1");
    expect(dump).not.toContain(MARKER);
    expect(dump).not.toContain(JSON.stringify(MARKER).slice(1, -1));
    expect(dump).not.toContain(passphrase);

    const back = (await post("/api/sync/fetch", { accountId, ids: ["highlight:m1", "setting:global"] })).records as { cipher: unknown }[];
    expect(await Promise.all(back.map((r) => decryptEnvelope(key, r.cipher)))).toEqual(records);

    const stranger = await deriveSyncKey(generatePassphrase(), await deriveSyncSalt(accountId));
    await expect(decryptEnvelope(stranger, back[0].cipher)).rejects.toThrow();
  });
});
