import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBridge } from "./fakeBridge";

vi.mock("./bridge", () => import("./fakeBridge").then((m) => m.fakeBridgeModule()));

import { listen, once } from "./event";
import { check, type DownloadEvent } from "./updater";

const fake = fakeBridge;
const release = { rid: 4, currentVersion: "0.2.64", version: "0.2.65", date: null, body: "说明", rawJson: {} };

beforeEach(() => fake().reset());

describe("updater", () => {
  it("reports no update as null and a newer release as an Update", async () => {
    fake().reply("plugin:updater|check", null);
    expect(await check()).toBeNull();
    fake().reply("plugin:updater|check", release);
    const u = await check();
    expect(u).toMatchObject({ rid: 4, version: "0.2.65", currentVersion: "0.2.64", body: "说明" });
  });

  it("passes only its own download's progress and stops listening afterwards", async () => {
    fake().reply("plugin:updater|check", release);
    fake().reply("plugin:updater|download_and_install", (args: Record<string, unknown>) => {
      const channel = args.channel;
      fake().emit("updater://progress", { channel: "someone-else", event: "Progress", data: { chunkLength: 99 } });
      fake().emit("updater://progress", { channel, event: "Started", data: { contentLength: 10 } });
      fake().emit("updater://progress", { channel, event: "Progress", data: { chunkLength: 6 } });
      fake().emit("updater://progress", { channel, event: "Progress", data: { chunkLength: 4 } });
      fake().emit("updater://progress", { channel, event: "Finished", data: {} });
      return null;
    });
    const events: DownloadEvent[] = [];
    await (await check())!.downloadAndInstall((e) => events.push(e));
    expect(events.map((e) => e.event)).toEqual(["Started", "Progress", "Progress", "Finished"]);
    expect(events.filter((e) => e.event === "Progress").reduce((n, e) => n + (e.data as { chunkLength: number }).chunkLength, 0)).toBe(10);
    expect(fake().listenerCount("updater://progress")).toBe(0);
  });

  it("waits briefly for progress events that arrive after the reply", async () => {
    fake().reply("plugin:updater|check", release);
    let channel: unknown;
    fake().reply("plugin:updater|download", (args: Record<string, unknown>) => {
      channel = args.channel;
      setTimeout(() => fake().emit("updater://progress", { channel, event: "Finished", data: {} }), 20);
      return null;
    });
    const seen: string[] = [];
    await (await check())!.download((e) => seen.push(e.event));
    expect(seen).toEqual(["Finished"]);
  });

  it("rejects with the host's text when the package does not verify", async () => {
    fake().reply("plugin:updater|check", release);
    fake().reply("plugin:updater|download_and_install", () => {
      throw "signature verification failed: the package does not match its signature";
    });
    await expect((await check())!.downloadAndInstall()).rejects.toMatch("signature verification failed");
    expect(fake().listenerCount("updater://progress")).toBe(0);
  });

  it("is unavailable in a browser", async () => {
    fake().state.desktop = false;
    await expect(check()).rejects.toMatch("仅在桌面端可用");
  });
});

describe("event", () => {
  it("delivers payloads until unlistened; once fires a single time", async () => {
    const got: unknown[] = [];
    const stop = await listen<{ page: number }>("ocr:progress", (e) => got.push(e.payload.page));
    const first: unknown[] = [];
    await once<string>("ocr:done", (e) => first.push(e.payload));
    fake().emit("ocr:progress", { page: 1 });
    fake().emit("ocr:done", "a");
    fake().emit("ocr:done", "b");
    stop();
    fake().emit("ocr:progress", { page: 2 });
    expect(got).toEqual([1]);
    expect(first).toEqual(["a"]);
  });

  it("never delivers in a browser", async () => {
    fake().state.desktop = false;
    const stop = await listen("ocr:progress", () => {
      throw new Error("no");
    });
    stop();
    expect(fake().listenerCount("ocr:progress")).toBe(0);
  });
});
