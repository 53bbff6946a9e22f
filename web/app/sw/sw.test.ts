// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { readFileSync } from "node:fs";
import { runInNewContext } from "node:vm";
import { join } from "node:path";
import { purgeServiceWorkers } from "./serviceWorker";
import { installEarlyHooks } from "../boot/earlyHooks";

// The worker's own rules, evaluated from its source with a stand-in for the worker scope.
const rules = (() => {
  const scope: Record<string, unknown> = { self: { addEventListener() {} }, URL, String };
  runInNewContext(readFileSync(join(import.meta.dirname, "sw.js"), "utf8") + ";this.rules={shouldHandle,isCacheable,isShellResponse,CACHE_NAME};", scope);
  return scope.rules as {
    shouldHandle(method: string, url: string, origin: string): boolean;
    isCacheable(res: Response): boolean;
    isShellResponse(res: Response): Promise<boolean>;
    CACHE_NAME: string;
  };
})();

const ORIGIN = "http://127.0.0.1:8080";
const answer = (type: string, status = 200, body = "", kind: ResponseType = "basic") => {
  const res = new Response(status === 204 ? null : body, { status, headers: { "Content-Type": type } });
  Object.defineProperty(res, "type", { value: kind });
  return res;
};

describe("service worker rules", () => {
  it("names its cache after the build stamp placeholder the build fills", () => {
    expect(rules.CACHE_NAME).toBe("quillmar-shell-__BUILD_STAMP__");
  });

  it.each([
    ["GET", `${ORIGIN}/app/assets/index.js`, true],
    ["GET", `${ORIGIN}/`, true],
    ["POST", `${ORIGIN}/app/x`, false],
    ["GET", `${ORIGIN}/api/x`, false],
    ["GET", "https://covers.openlibrary.org/b/id/1-M.jpg", false],
  ])("handles %s %s: %s", (method, url, want) => {
    expect(rules.shouldHandle(method, url, ORIGIN)).toBe(want);
  });

  it.each([
    ["text/javascript", 200, "basic", true],
    ["application/javascript; charset=utf-8", 200, "basic", true],
    ["TEXT/CSS", 200, "default", true],
    ["application/wasm", 200, "basic", true],
    ["font/woff2", 200, "basic", true],
    ["image/png", 200, "basic", true],
    ["application/json", 200, "basic", true],
    ["text/html", 200, "basic", false],
    ["application/octet-stream", 200, "basic", false],
    ["text/javascript", 404, "basic", false],
    ["image/png", 200, "cors", false],
  ] as const)("caches %s %d %s: %s", (type, status, kind, want) => {
    expect(rules.isCacheable(answer(type, status, "", kind))).toBe(want);
  });

  it.each([
    ["text/html; charset=utf-8", 200, '<div id="root"></div>', true],
    ["text/html", 200, "<h1>Welcome to our hosting</h1>", false],
    ["text/html", 503, '<div id="root"></div>', false],
    ["text/plain", 200, 'id="root"', false],
  ])("shell answer %s %d: %s", async (type, status, body, want) => {
    expect(await rules.isShellResponse(answer(type, status, body))).toBe(want);
  });
});

describe("desktop purge", () => {
  function fakes(registrations: number) {
    const unregister = vi.fn(async () => true);
    const regs = Array.from({ length: registrations }, () => ({ unregister }));
    const nav = { serviceWorker: { getRegistrations: async () => regs } } as unknown as Navigator;
    const del = vi.fn(async () => true);
    const caches = { keys: async () => ["quillmar-shell-old"], delete: del } as unknown as CacheStorage;
    return { nav, caches, unregister, del };
  }

  it("unregisters, clears caches and reloads at most once per session", async () => {
    sessionStorage.clear();
    const reload = vi.fn();
    const f = fakes(2);
    await purgeServiceWorkers(f.nav, f.caches, sessionStorage, reload);
    await purgeServiceWorkers(f.nav, f.caches, sessionStorage, reload);
    expect(f.unregister).toHaveBeenCalledTimes(4);
    expect(f.del).toHaveBeenCalledWith("quillmar-shell-old");
    expect(reload).toHaveBeenCalledTimes(1);
    expect(sessionStorage.getItem("qm.sw.purged")).toBe("1");
  });

  it("does nothing without registrations or without the service-worker API", async () => {
    sessionStorage.clear();
    const reload = vi.fn();
    await purgeServiceWorkers(fakes(0).nav, undefined, sessionStorage, reload);
    await purgeServiceWorkers({} as Navigator, undefined, sessionStorage, reload);
    expect(reload).not.toHaveBeenCalled();
  });
});

describe("early console hooks", () => {
  it("hides cancelled PDF renders and reports other rejections", () => {
    const err = vi.spyOn(console, "error").mockImplementation(() => {});
    const target = new EventTarget() as unknown as Window;
    installEarlyHooks(target);
    const reject = (reason: unknown) => {
      const ev = Object.assign(new Event("unhandledrejection", { cancelable: true }), { reason });
      target.dispatchEvent(ev);
      return ev.defaultPrevented;
    };
    expect(reject({ name: "RenderingCancelledException", message: "Rendering cancelled, page 3 RenderingCancelled" })).toBe(true);
    expect(reject(new Error("network down"))).toBe(false);
    expect(err.mock.calls).toEqual([["[unhandled rejection]", "network down"]]);
    err.mockRestore();
  });
});
