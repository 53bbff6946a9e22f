// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBridge } from "./fakeBridge";

vi.mock("./bridge", () => import("./fakeBridge").then((m) => m.fakeBridgeModule()));

import { loadStore } from "./store";

const fake = fakeBridge;

beforeEach(() => {
  fake().reset();
  localStorage.clear();
});

describe("key-value store on the desktop", () => {
  it("loads the file once and sends every operation with its path", async () => {
    fake().reply("plugin:store|load", "settings.json");
    fake().reply("plugin:store|get", (a: Record<string, unknown>) => (a.key === "theme" ? "dark" : null));
    fake().reply("plugin:store|set", null);
    fake().reply("plugin:store|delete", true);
    fake().reply("plugin:store|entries", [["theme", "dark"]]);
    fake().reply("plugin:store|save", null);
    const store = await loadStore("settings.json");
    expect(await store.get("theme")).toBe("dark");
    expect(await store.get("missing")).toBeNull();
    await store.set("font", undefined);
    expect(await store.delete("theme")).toBe(true);
    expect(await store.entries()).toEqual([["theme", "dark"]]);
    await store.save();
    expect(fake().calls).toEqual([
      { command: "plugin:store|load", args: { path: "settings.json" } },
      { command: "plugin:store|get", args: { path: "settings.json", key: "theme" } },
      { command: "plugin:store|get", args: { path: "settings.json", key: "missing" } },
      { command: "plugin:store|set", args: { path: "settings.json", key: "font", value: null } },
      { command: "plugin:store|delete", args: { path: "settings.json", key: "theme" } },
      { command: "plugin:store|entries", args: { path: "settings.json" } },
      { command: "plugin:store|save", args: { path: "settings.json" } },
    ]);
  });

  it("passes the host's refusal on", async () => {
    fake().reply("plugin:store|load", () => {
      throw "failed to save store a.json: disk full";
    });
    await expect(loadStore("a.json")).rejects.toBe("failed to save store a.json: disk full");
  });
});

describe("key-value store in a browser", () => {
  beforeEach(() => {
    fake().state.desktop = false;
  });

  it("keeps each file in its own local-storage entry, written at every change", async () => {
    const a = await loadStore("a.json");
    const b = await loadStore("b.json");
    await a.set("z", { n: 1, when: new Date(0) });
    await a.set("m", [1, "二"]);
    await a.set("gone", undefined);
    await b.set("z", "other");
    expect(await a.get("z")).toEqual({ n: 1, when: "1970-01-01T00:00:00.000Z" });
    expect(await a.get("gone")).toBeNull();
    expect(await a.has("gone")).toBe(true);
    expect(await a.has("nope")).toBe(false);
    expect(await a.keys()).toEqual(["gone", "m", "z"]);
    expect(await a.length()).toBe(3);
    expect(await a.delete("gone")).toBe(true);
    expect(await a.delete("gone")).toBe(false);
    expect(await a.entries()).toEqual([["m", [1, "二"]], ["z", { n: 1, when: "1970-01-01T00:00:00.000Z" }]]);
    expect(await b.values()).toEqual(["other"]);
    // what another page (or the next start) reads back
    expect(JSON.parse(localStorage.getItem("quillmar.store:a.json")!)).toEqual({ m: [1, "二"], z: { n: 1, when: "1970-01-01T00:00:00.000Z" } });
    await a.clear();
    expect(await a.length()).toBe(0);
    expect(await b.length()).toBe(1);
    expect(fake().calls).toEqual([]);
  });

  it("reads a damaged entry as empty and rejects when local storage refuses a write", async () => {
    localStorage.setItem("quillmar.store:s.json", "{not json");
    const s = await loadStore("s.json");
    expect(await s.keys()).toEqual([]);
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("exceeded the quota", "QuotaExceededError");
    });
    await expect(s.set("k", 1)).rejects.toMatchObject({ name: "QuotaExceededError" });
    setItem.mockRestore();
  });

  it.each(["", "../x.json", "a/b.json", ".", ".."])("refuses the store name %j as the host does", async (name) => {
    await expect(loadStore(name)).rejects.toBe(`invalid store path: ${name}`);
  });
});
