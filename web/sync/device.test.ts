import { afterEach, describe, expect, it, vi } from "vitest";
import { deviceHeaders, getDeviceId, getDeviceName, getPlatformName } from "./device";

function storage(initial: Record<string, string> = {}, opts: { failWrites?: boolean; failReads?: boolean } = {}) {
  const m = new Map(Object.entries(initial));
  return {
    map: m,
    getItem: (k: string) => {
      if (opts.failReads) throw new Error("denied");
      return m.get(k) ?? null;
    },
    setItem: (k: string, v: string) => {
      if (opts.failWrites) throw new Error("quota");
      m.set(k, v);
    },
  };
}

afterEach(() => vi.unstubAllGlobals());

describe("device id", () => {
  it("is made once, stored and then kept", () => {
    const s = storage();
    vi.stubGlobal("localStorage", s);
    const id = getDeviceId();
    expect(id).toMatch(/^dev_[0-9a-z]{8}$/);
    expect(getDeviceId()).toBe(id);
    expect(s.map.get("qm.device.id")).toBe(id);
  });

  it.each([
    ["no local storage", undefined],
    ["writes throw", storage({}, { failWrites: true })],
    ["reads throw", storage({}, { failReads: true })],
  ])("%s → dev_ephemeral", (_name, s) => {
    vi.stubGlobal("localStorage", s);
    expect(getDeviceId()).toBe("dev_ephemeral");
  });
});

describe("platform and name", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macOS"],
    ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)", "macOS"], // "Mac OS" is tested before iOS
    ["Mozilla/5.0 (iPad; CPU OS 17_0)", "iOS"],
    ["Mozilla/5.0 (Linux; Android 14; Pixel 8)", "Android"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", "Linux"],
    ["curl/8", "Web"],
  ])("%s → %s", (ua, name) => {
    vi.stubGlobal("navigator", { userAgent: ua });
    expect(getPlatformName()).toBe(name);
  });

  it("no navigator → unknown", () => {
    vi.stubGlobal("navigator", undefined);
    expect(getPlatformName()).toBe("unknown");
  });

  it.each([
    [{ "qm.device.id": "dev_ab" }, "Linux·ab"],
    [{ "qm.device.id": "dev_a1b2c3d4" }, "Linux·a1b2"],
    [{ "qm.device.id": "dev_" }, "Linux·xxxx"],
    [{ "qm.device.id": "dev_a1b2c3d4", "qm.device.name": "书房电脑" }, "书房电脑"],
  ])("stored %j → %s", (stored, name) => {
    vi.stubGlobal("navigator", { userAgent: "X11; Linux x86_64" });
    vi.stubGlobal("localStorage", storage(stored));
    expect(getDeviceName()).toBe(name);
  });

  it("device headers: id, URI-encoded name, platform", () => {
    vi.stubGlobal("navigator", { userAgent: "X11; Linux x86_64" });
    vi.stubGlobal("localStorage", storage({ "qm.device.id": "dev_ab12cd34" }));
    expect(deviceHeaders()).toEqual({ "X-Device-Id": "dev_ab12cd34", "X-Device-Name": "Linux%C2%B7ab12", "X-Device-Platform": "Linux" });
  });
});
