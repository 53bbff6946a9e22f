import "fake-indexeddb/auto";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBridge } from "./fakeBridge";

vi.mock("./bridge", () => import("./fakeBridge").then((m) => m.fakeBridgeModule()));

import { __resetSecrets, getSecret, loadSecrets, removeSecret, SECRET_KEYS, secretStorage, setSecret } from "./secrets";

function memoryStorage(initial: Record<string, string> = {}) {
  const m = new Map(Object.entries(initial));
  return {
    getItem: (k: string) => m.get(k) ?? null,
    setItem: (k: string, v: string) => void m.set(k, v),
    removeItem: (k: string) => void m.delete(k),
    keys: () => [...m.keys()],
  };
}

async function rawIdbValues(): Promise<unknown[]> {
  const db = await new Promise<IDBDatabase>((resolve, reject) => {
    const r = indexedDB.open("qm-secrets", 1);
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  const all = await new Promise<unknown[]>((resolve) => {
    const r = db.transaction("kv").objectStore("kv").getAll();
    r.onsuccess = () => resolve(r.result);
  });
  db.close();
  return all;
}

beforeEach(async () => {
  fakeBridge().reset();
  __resetSecrets();
  vi.stubGlobal("window", { localStorage: memoryStorage() });
  await new Promise<void>((resolve) => {
    const r = indexedDB.deleteDatabase("qm-secrets");
    r.onsuccess = r.onerror = () => resolve();
  });
});

describe("secrets on the desktop", () => {
  it("loads from the host, reads synchronously and writes through in order", async () => {
    const host: Record<string, string> = { "qm.sync.token": "t1" };
    fakeBridge().reply("plugin:secrets|load", () => ({ values: { ...host }, storage: "secret-service" }));
    fakeBridge().reply("plugin:secrets|set", (a: Record<string, unknown>) => {
      host[String(a.key)] = String(a.value);
      return { persisted: true };
    });
    fakeBridge().reply("plugin:secrets|remove", (a: Record<string, unknown>) => {
      delete host[String(a.key)];
      return null;
    });
    await loadSecrets();
    expect(secretStorage()).toBe("secret-service");
    expect(getSecret(SECRET_KEYS.syncToken)).toBe("t1");
    const pending = setSecret(SECRET_KEYS.aiApiKey, "sk-1");
    expect(getSecret(SECRET_KEYS.aiApiKey)).toBe("sk-1"); // at once, before the host answered
    void removeSecret(SECRET_KEYS.syncToken);
    expect(getSecret(SECRET_KEYS.syncToken)).toBeNull();
    await pending;
    await removeSecret("qm.none");
    expect(host).toEqual({ "qm.ai.external.apiKey": "sk-1" });
  });

  it("moves values older versions left in local storage into the store", async () => {
    const ls = memoryStorage({ "qm.sync.pw": "old-pw", "qm.other": "keep" });
    vi.stubGlobal("window", { localStorage: ls });
    fakeBridge().reply("plugin:secrets|load", { values: {}, storage: "memory" });
    fakeBridge().reply("plugin:secrets|set", { persisted: false });
    await loadSecrets();
    expect(getSecret(SECRET_KEYS.syncPassword)).toBe("old-pw");
    expect(ls.keys()).toEqual(["qm.other"]);
    expect(fakeBridge().calls.map((c) => c.command)).toEqual(["plugin:secrets|load", "plugin:secrets|set"]);
  });

  it("keeps working in memory when the host cannot load", async () => {
    fakeBridge().reply("plugin:secrets|load", () => {
      throw "boom";
    });
    await loadSecrets();
    expect(secretStorage()).toBe("memory");
    await setSecret(SECRET_KEYS.notionToken, "n");
    expect(getSecret(SECRET_KEYS.notionToken)).toBe("n");
  });
});

describe("secrets in a browser", () => {
  it("survive a reload encrypted at rest", async () => {
    fakeBridge().state.desktop = false;
    await loadSecrets();
    expect(secretStorage()).toBe("browser-encrypted");
    await setSecret(SECRET_KEYS.syncPassphrase, "正确 马 电池 订书钉");
    await setSecret(SECRET_KEYS.syncToken, "tok");
    await removeSecret(SECRET_KEYS.syncToken);

    const stored = JSON.stringify(await rawIdbValues(), (_k, v) => (v instanceof Uint8Array || v instanceof ArrayBuffer ? [...new Uint8Array(v)] : v));
    expect(stored).not.toContain("订书钉");
    const key = (await rawIdbValues()).find((v) => v instanceof CryptoKey) as CryptoKey;
    expect(key.extractable).toBe(false);

    __resetSecrets();
    await loadSecrets();
    expect(getSecret(SECRET_KEYS.syncPassphrase)).toBe("正确 马 电池 订书钉");
    expect(getSecret(SECRET_KEYS.syncToken)).toBeNull();
    expect(fakeBridge().calls).toEqual([]);
  });
});
