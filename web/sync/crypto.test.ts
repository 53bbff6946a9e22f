import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { base64ToBytes, bytesToBase64, decryptEnvelope, deriveSyncKey, deriveSyncSalt, encryptRecord, generatePassphrase, type SyncEnvelope } from "./crypto";
import { makeSyncRecord } from "./records";

// Made once with Node's Web Crypto from the same constants; if this stops decrypting, every envelope
// already stored by users would too.
const KNOWN = {
  passphrase: "KnownAnswerPassphrase0123456789x",
  accountId: "acc_known",
  salt: "jNUZ3/rQyqtZd1Qq0ZLU0YqP",
  envelope: {
    iv: "AQIDBAUGBwgJCgsM",
    data: "XvXxnA20chh1xrFP7YCFjOos57jlPVcMthfL7lSHM2py29GILxgzgghkAqz/3tQ3tI2WmnG4Jhjy/HiKgDccT8TrTzQ9Ur5c+ygGWezVRFqg7oB/g5+CzbVoog1jFgQOQfxHHzLZVTxvGZxP7f45qkhBgkZYp5bjSJ5C/1nKMEEX6Ki0YWJQ36ZpYx9APve19+DP7BPnz+FKY/uxylyR0CKpEPE6jLQIfRCLtXId88paJST7w/0cog==",
    alg: "AES-GCM",
  } as SyncEnvelope,
  record: { id: "note:m1", type: "note", entityId: "m1", bookHash: "global", payload: { text: "满纸荒唐言" }, updatedAt: 1700000000000, deviceId: "dev_known", deleted: false },
};

let key: CryptoKey;
let otherKey: CryptoKey;
beforeAll(async () => {
  key = await deriveSyncKey(KNOWN.passphrase, await deriveSyncSalt(KNOWN.accountId));
  otherKey = await deriveSyncKey("AnotherPassphrase", await deriveSyncSalt(KNOWN.accountId));
});
afterEach(() => vi.unstubAllGlobals());

const record = makeSyncRecord("highlight", "m1", "h_1_1", { text: "PLAINTEXT-MARKER 落霞与孤鹜齐飞" }, "dev_a", 100);

describe("salt and key", () => {
  it("salt: 24 Base64 characters of the prefixed account id, surrounding spaces ignored, 18 bytes decoded", async () => {
    expect(await deriveSyncSalt("acc_known")).toBe(KNOWN.salt);
    expect(await deriveSyncSalt("  acc_known \n")).toBe(KNOWN.salt);
    expect(await deriveSyncSalt("acc_other")).not.toBe(KNOWN.salt);
    expect(base64ToBytes(KNOWN.salt)).toHaveLength(18);
  });

  it("the derived key is not extractable and only encrypts and decrypts", () => {
    expect(key.extractable).toBe(false);
    expect([...key.usages].sort()).toEqual(["decrypt", "encrypt"]);
    expect(key.algorithm).toMatchObject({ name: "AES-GCM", length: 256 });
  });

  it("known answer: the fixed passphrase and account open a stored envelope", async () => {
    expect(await decryptEnvelope(key, KNOWN.envelope)).toEqual(KNOWN.record);
  });
});

describe("envelopes", () => {
  it("two encryptions of one record differ (fresh IV) and both decrypt to it", async () => {
    const a = await encryptRecord(key, record);
    const b = await encryptRecord(key, record);
    expect(a.alg).toBe("AES-GCM");
    expect(base64ToBytes(a.iv)).toHaveLength(12);
    expect(a.iv).not.toBe(b.iv);
    expect(a.data).not.toBe(b.data);
    expect(await decryptEnvelope(key, a)).toEqual(record);
    expect(await decryptEnvelope(key, b)).toEqual(record);
    // ciphertext plus the 16-byte tag
    expect(base64ToBytes(a.data).length).toBe(new TextEncoder().encode(JSON.stringify(record)).length + 16);
  });

  it.each([
    ["missing", undefined],
    ["not an object", "x"],
    ["another algorithm", { iv: "AQIDBAUGBwgJCgsM", data: "AAAA", alg: "AES-CBC" }],
    ["no alg", { iv: "AQIDBAUGBwgJCgsM", data: "AAAA" }],
    ["empty iv", { iv: "", data: "AAAA", alg: "AES-GCM" }],
    ["empty data", { iv: "AQIDBAUGBwgJCgsM", data: "", alg: "AES-GCM" }],
    ["not Base64", { iv: "AQIDBAUGBwgJCgsM", data: "%%%", alg: "AES-GCM" }],
  ])("%s → 密文格式无效", async (_name, env) => {
    await expect(decryptEnvelope(key, env)).rejects.toThrow("密文格式无效");
  });

  it("one changed character of data, a changed IV or the wrong key fails the decryption", async () => {
    const env = await encryptRecord(key, record);
    const i = 5;
    const flipped = env.data.slice(0, i) + (env.data[i] === "A" ? "B" : "A") + env.data.slice(i + 1);
    await expect(decryptEnvelope(key, { ...env, data: flipped })).rejects.toThrow();
    await expect(decryptEnvelope(key, { ...env, iv: bytesToBase64(new Uint8Array(12)) })).rejects.toThrow();
    await expect(decryptEnvelope(otherKey, env)).rejects.toThrow();
  });

  it("a large record (well over the argument limit of String.fromCharCode) round-trips", async () => {
    const big = { ...record, payload: { text: "字".repeat(100_000) } };
    expect(await decryptEnvelope(key, await encryptRecord(key, big))).toEqual(big);
  });
});

describe("passphrase", () => {
  it("200 passphrases: letters and digits only, at most 32 characters, all different", () => {
    const seen = new Set<string>();
    for (let i = 0; i < 200; i++) {
      const p = generatePassphrase();
      expect(p).toMatch(/^[A-Za-z0-9]{20,32}$/);
      seen.add(p);
    }
    expect(seen.size).toBe(200);
  });
});

describe("without Web Crypto", () => {
  it.each([
    ["generatePassphrase", () => generatePassphrase()],
    ["deriveSyncSalt", () => deriveSyncSalt("a")],
    ["deriveSyncKey", () => deriveSyncKey("p", KNOWN.salt)],
    ["encryptRecord", () => encryptRecord(key, record)],
    ["decryptEnvelope", () => decryptEnvelope(key, KNOWN.envelope)],
  ])("%s fails with the insecure-origin message", async (_name, op) => {
    vi.stubGlobal("crypto", { getRandomValues: (a: Uint8Array) => a });
    await expect((async () => op())()).rejects.toThrow("当前环境不支持 Web Crypto（需要 HTTPS 或 localhost）");
  });
});
