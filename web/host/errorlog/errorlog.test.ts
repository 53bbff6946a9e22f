// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { scrub, scrubMeta } from "./scrub";
import {
  buildDiagnostics,
  clearTelemetry,
  detectOs,
  droppedTelemetryCount,
  listTelemetry,
  logEvent,
  logImportFailure,
  retryTelemetry,
} from "./telemetry";
import { installCrashHooks } from "./crashHooks";

describe("scrub", () => {
  it.each([
    ["打开失败 C:\\Users\\王\\Documents\\a.pdf", "打开失败 <path:a.pdf>"],
    ['"C:\\Books\\x.epub" gone', '"<path:x.epub>" gone'],
    ["C:\\", "<path:file>"],
    ["share \\\\nas01\\books\\c.txt", "share <unc:c.txt>"],
    ["read /home/u/x.epub\nnext", "read <path:x.epub> next"],
    ["at /Users/me/Library/My Books/y.pdf", "at <path:y.pdf>"],
    ["/usr/lib/x.so stays", "/usr/lib/x.so stays"],
    ["mail me: li.lei+qm@example.com.cn now", "mail me: <email> now"],
    ["id 123E4567-e89b-12d3-a456-426614174000 ok", "id <id> ok"],
    ["key sk_" + "a1B2c3D4e5".repeat(4) + " end", "key <token> end"],
    ["fp " + "ab".repeat(32), "fp <token>"],
    ["short ab12cd34 kept", "short ab12cd34 kept"],
    ["a\t\tb\r\nc", "a b c"],
    ["x\u0000y\u0007z\u007f", "xyz"],
    ["", ""],
  ])("%j", (input, want) => {
    expect(scrub(input)).toBe(want);
  });

  it("cuts long texts to 500 characters and an ellipsis", () => {
    const out = scrub("字".repeat(600));
    expect(out).toBe("字".repeat(500) + "…");
  });

  it("scrubs meta keys and values and drops empty maps", () => {
    expect(scrubMeta({ file: "/home/u/a.pdf", n: NaN, ok: true, gone: undefined, ["长键 ".repeat(20)]: 1 })).toEqual({
      file: "<path:a.pdf>",
      n: 0,
      ok: true,
      ["长键 ".repeat(20).slice(0, 40)]: 1,
    });
    expect(scrubMeta({ a: undefined })).toBeUndefined();
  });
});

describe("local error log", () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.unstubAllGlobals());

  it("keeps the newest 200 entries and counts the dropped ones", () => {
    for (let i = 1; i <= 201; i++) logEvent({ kind: "crash", message: "m" + i });
    const list = listTelemetry();
    expect(list).toHaveLength(200);
    expect(list[0].message).toBe("m2");
    expect(list[199].message).toBe("m201");
    expect(droppedTelemetryCount()).toBe(1);
    expect(new Set(list.map((e) => e.id)).size).toBe(200);
    expect(list[0].id).toMatch(/^e[0-9a-z]+$/);
    clearTelemetry();
    expect(listTelemetry()).toEqual([]);
    expect(droppedTelemetryCount()).toBe(0);
  });

  it("stores nothing when switched off", () => {
    localStorage.setItem("qm.telemetry.enabled", "0");
    expect(logEvent({ kind: "crash", message: "x" })).toBeUndefined();
    expect(localStorage.getItem("qm.telemetry.buffer")).toBeNull();
  });

  it("reads an unreadable buffer as empty and never throws", () => {
    localStorage.setItem("qm.telemetry.buffer", "{oops");
    expect(listTelemetry()).toEqual([]);
    const e = logEvent({ kind: "render", message: "渲染失败", appVersion: "0.2.64 " + "beta ".repeat(10) });
    expect(e?.appVersion).toHaveLength(32);
    expect(listTelemetry()).toHaveLength(1);
  });

  it("writes the import form with the file's last segment", () => {
    const e = logImportFailure("C:\\书\\坏.epub", 10, "epub", "EPUB_PARSE");
    expect(e).toMatchObject({ kind: "import", message: "导入失败：EPUB_PARSE", meta: { file: "坏.epub", size: 10, format: "epub", code: "EPUB_PARSE" } });
  });

  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)", "ios"],
    ["Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)", "ios"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macos"],
    ["Mozilla/5.0 (Linux; Android 14; Pixel 8)", "android"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "linux"],
    ["curl/8", "unknown"],
  ])("os of %s", (ua, os) => {
    expect(detectOs(ua)).toBe(os);
  });

  it("sends to a configured endpoint and never writes its address into diagnostics", async () => {
    const fetchMock = vi.fn(async () => new Response("", { status: 500 }));
    vi.stubGlobal("fetch", fetchMock);
    localStorage.setItem("qm.telemetry.endpoint", "http://127.0.0.1:9/report?key=secret");
    logEvent({ kind: "crash", message: "a" });
    logEvent({ kind: "crash", message: "b" });
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(await retryTelemetry()).toEqual({ sent: 2, failed: 0 });
    const diag = buildDiagnostics("0.2.64");
    expect(diag).not.toContain("secret");
    expect(JSON.parse(diag)).toMatchObject({ appVersion: "0.2.64", endpoint: "(configured)", dropped: 0 });
    expect(diag).toContain('\n  "reports"');
    expect(listTelemetry()).toHaveLength(2);
  });

  it("crash hooks install once and record window errors and rejections", () => {
    const remove = installCrashHooks("0.2.64");
    const again = installCrashHooks("0.2.64");
    window.dispatchEvent(new ErrorEvent("error", { message: "boom", error: new Error("boom") }));
    const rej = new Event("unhandledrejection") as PromiseRejectionEvent;
    Object.assign(rej, { reason: "RenderingCancelled" });
    window.dispatchEvent(rej);
    again();
    remove();
    window.dispatchEvent(new ErrorEvent("error", { message: "after" }));
    expect(listTelemetry().map((e) => [e.kind, e.message, e.appVersion])).toEqual([
      ["crash", "boom", "0.2.64"],
      ["crash", "RenderingCancelled", "0.2.64"],
    ]);
  });
});
