// @vitest-environment jsdom
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBridge } from "../fakeBridge";

vi.mock("../bridge", async (original) => ({ ...(await original<object>()), ...(await import("../fakeBridge")).fakeBridgeModule() }));

import { compareVersions, parseUpdateManifest, runUpdateCheck, setUpdateManifestUrl, isUpdateCheckDue, CHECK_INTERVAL_MS, updateStatusText } from ".";
import { checkForUpdate, getUpdateState, installUpdate, resetUpdateStore, setRunningVersion } from "./store";
import type { UpdateState } from "./state";

const fake = fakeBridge;

/** A release manifest server on loopback: the body and status per path, and the requests it saw. */
let server: Server;
let origin = "";
const routes = new Map<string, { status: number; body: string }>();
const seen: string[] = [];
beforeAll(async () => {
  server = createServer((req, res) => {
    seen.push(req.url ?? "");
    const r = routes.get(req.url ?? "") ?? { status: 404, body: "" };
    res.writeHead(r.status, { "content-type": "application/json", "access-control-allow-origin": "*" });
    res.end(r.body);
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(() => new Promise<void>((ok) => server.close(() => ok())));

beforeEach(() => {
  fake().reset();
  localStorage.clear();
  routes.clear();
  seen.length = 0;
  resetUpdateStore();
});

function recorder() {
  const states: UpdateState[] = [];
  return { states, report: (s: UpdateState) => states.push(s) };
}

describe("versions and manifests", () => {
  it.each([
    ["0.2.64", "v0.2.64", 0],
    ["v1.2", "1.2.0", 0],
    ["0.2.65-beta.1", "0.2.64", 1],
    ["0.2.64+build7", "0.2.64", 0],
    ["0.10.0", "0.9.9", 1],
    ["1.0.0.1", "1.0.0", 1],
    ["x.y", "0.0.1", -1],
    ["", "0.0.0", 0],
  ])("compares %s with %s as %d", (a, b, want) => {
    expect(compareVersions(a, b)).toBe(want);
    expect(compareVersions(b, a)).toBe(-want || 0);
  });

  it("reads a manifest's fields by their rules, and refuses one without a text version or url", () => {
    expect(parseUpdateManifest(JSON.stringify({ version: " 0.3.0 ", url: "https://x/a.zip", deltaUrl: "", notes: ["一", 2], critical: "yes", pubDate: "2026-12-01" }))).toEqual({
      version: "0.3.0",
      url: "https://x/a.zip",
      notes: ["一", "2"],
      critical: false,
      pubDate: "2026-12-01",
    });
    expect(parseUpdateManifest(JSON.stringify({ version: "1", url: "u", deltaUrl: "d", notes: "no", critical: true }))).toEqual({ version: "1", url: "u", deltaUrl: "d", notes: [], critical: true });
    for (const bad of ["not json", "null", "[]", '{"version":"1"}', '{"version":1,"url":"u"}']) expect(parseUpdateManifest(bad)).toBeNull();
  });
});

describe("the browser check", () => {
  beforeEach(() => {
    fake().state.desktop = false;
  });

  it("is unconfigured without a manifest address, and never fetches or stamps", async () => {
    const r = recorder();
    expect(await runUpdateCheck("0.2.64", r.report, true)).toEqual({ status: "unconfigured" });
    expect(seen).toEqual([]);
    expect(localStorage.getItem("qm.update.lastCheckAt")).toBeNull();
  });

  it.each([
    ["the same version with a leading v", 200, { version: "v0.2.64", url: "https://x/q.zip" }, { status: "up-to-date", current: "0.2.64" }],
    ["a pre-release of the next one", 200, { version: "0.2.65-rc.1", url: "https://x/q.zip", notes: ["修复"] }, { status: "available", current: "0.2.64", release: { version: "0.2.65-rc.1", url: "https://x/q.zip", notes: ["修复"], critical: false } }],
    ["a manifest without url", 200, { version: "0.3.0" }, { status: "error", current: "0.2.64", message: "更新源格式无法解析", attempt: 1 }],
    ["a missing manifest", 404, null, { status: "error", current: "0.2.64", message: "更新源返回 404", attempt: 1 }],
  ])("reports %s, and stamps the time", async (_name, status, body, want) => {
    if (body) routes.set("/latest.json", { status, body: JSON.stringify(body) });
    setUpdateManifestUrl(`  ${origin}/latest.json `);
    const r = recorder();
    const before = Date.now();
    expect(await runUpdateCheck("0.2.64", r.report, true)).toEqual(want);
    expect(r.states.map((s) => s.status)).toEqual(["checking", want.status]);
    expect(Number(localStorage.getItem("qm.update.lastCheckAt"))).toBeGreaterThanOrEqual(before);
    expect(seen).toEqual(["/latest.json"]);
  });

  it("waits 24 hours between unforced checks; a forced one runs at once", async () => {
    routes.set("/latest.json", { status: 200, body: JSON.stringify({ version: "0.2.64", url: "https://x" }) });
    setUpdateManifestUrl(`${origin}/latest.json`);
    localStorage.setItem("qm.update.lastCheckAt", String(Date.now() - 23 * 3600_000));
    expect(isUpdateCheckDue()).toBe(false);
    expect(isUpdateCheckDue(Date.now() + CHECK_INTERVAL_MS)).toBe(true);
    expect(await runUpdateCheck("0.2.64", () => {}, false)).toEqual({ status: "idle" });
    expect(seen).toEqual([]);
    expect((await runUpdateCheck("0.2.64", () => {}, true)).status).toBe("up-to-date");
    localStorage.setItem("qm.update.lastCheckAt", "garbage");
    expect(isUpdateCheckDue()).toBe(true);
  });
});

describe("the desktop check and install", () => {
  const release = { rid: 7, currentVersion: "0.2.64", version: "0.2.70", date: null, body: " 新功能\r\n\n  修复一处崩溃 \n", rawJson: {} };

  it("takes the updater's answer: none, a release with its notes by line, or its failure", async () => {
    fake().reply("plugin:updater|check", null);
    expect(await runUpdateCheck("0.2.64", () => {}, true)).toEqual({ status: "up-to-date", current: "0.2.64" });
    fake().reply("plugin:updater|check", release);
    expect(await runUpdateCheck("0.2.64", () => {}, true)).toEqual({
      status: "available",
      current: "0.2.64",
      release: { version: "0.2.70", notes: ["新功能", "修复一处崩溃"], url: "", critical: false },
    });
    fake().reply("plugin:updater|check", () => {
      throw "update check failed: connection refused";
    });
    expect(await runUpdateCheck("0.2.64", () => {}, true)).toEqual({ status: "error", current: "0.2.64", message: "update check failed: connection refused", attempt: 1 });
    expect(localStorage.getItem("qm.update.lastCheckAt")).not.toBeNull();
  });

  it("the store checks once at a time, leaves an announced release alone unless forced, and installs with progress", async () => {
    checkForUpdate(true);
    expect(fake().calls).toEqual([]); // no running version yet
    setRunningVersion("0.2.64");
    let answer!: (v: unknown) => void;
    fake().reply("plugin:updater|check", () => new Promise((ok) => (answer = ok)));
    checkForUpdate(true);
    checkForUpdate(true);
    await vi.waitFor(() => expect(getUpdateState().status).toBe("checking"));
    expect(fake().calls.filter((c) => c.command === "plugin:updater|check")).toHaveLength(1);
    answer(release);
    await vi.waitFor(() => expect(getUpdateState().status).toBe("available"));
    fake().reply("plugin:updater|check", release);
    checkForUpdate();
    expect(fake().calls.filter((c) => c.command === "plugin:updater|check")).toHaveLength(1);
    checkForUpdate(true);
    await vi.waitFor(() => expect(fake().calls.filter((c) => c.command === "plugin:updater|check")).toHaveLength(2));
    await vi.waitFor(() => expect(getUpdateState().status).toBe("available"));

    // a download of unknown length stays at 0 % until it has finished, then the program relaunches
    const progress: (number | undefined)[] = [];
    fake().reply("plugin:updater|download_and_install", (args: Record<string, unknown>) => {
      const channel = args.channel;
      fake().emit("updater://progress", { channel, event: "Started", data: { contentLength: null } });
      fake().emit("updater://progress", { channel, event: "Progress", data: { chunkLength: 500 } });
      progress.push(getUpdateState().progress);
      fake().emit("updater://progress", { channel, event: "Finished", data: {} });
      return null;
    });
    fake().reply("plugin:process|restart", null);
    expect(await installUpdate()).toBe(true);
    expect(progress).toEqual([0]);
    expect(getUpdateState().status).toBe("downloaded");
    expect(fake().calls.at(-1)?.command).toBe("plugin:process|restart");
    expect(updateStatusText(getUpdateState())).toBe("已下载，重启后生效");
  });

  it("installs nothing in a browser, or without a release found since the page loaded", async () => {
    setRunningVersion("0.2.64");
    expect(await installUpdate()).toBe(false);
    fake().state.desktop = false;
    routes.set("/m.json", { status: 200, body: JSON.stringify({ version: "0.3.0", url: "https://x/q.zip" }) });
    setUpdateManifestUrl(`${origin}/m.json`);
    checkForUpdate(true);
    await vi.waitFor(() => expect(getUpdateState().status).toBe("available"));
    expect(await installUpdate()).toBe(false);
    expect(fake().calls).toEqual([]);
  });

  it("describes every state in one line", () => {
    const rel = { version: "0.3.0", notes: [], url: "", critical: false };
    expect(
      (
        [
          { status: "idle" },
          { status: "checking" },
          { status: "unconfigured" },
          { status: "up-to-date", current: "0.2.64" },
          { status: "available", release: rel },
          { status: "downloading", progress: 0.456 },
          { status: "error", message: "断网" },
        ] as UpdateState[]
      ).map(updateStatusText),
    ).toEqual(["", "检查中…", "当前构建未配置更新服务", "已是最新 v0.2.64", "发现新版本 0.3.0", "下载中 46%", "检查失败：断网"]);
  });
});
