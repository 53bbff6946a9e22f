import { afterEach, describe, expect, it, vi } from "vitest";
import { NOT_IN_DESKTOP, failureText, invoke, isDesktopRuntime, listen, onBeforeExit, type HostEvent } from "./bridge";

type Handler = (e: HostEvent<unknown>) => void;

// A fake bridge with the host's transport rules: rejections are whatever the host sent.
function installFakeBridge(reply: (cmd: string, args: unknown) => Promise<unknown>) {
  const handlers = new Map<number, [string, Handler]>();
  let next = 1;
  const exitHooks: unknown[] = [];
  const ipc = {
    invoke: vi.fn((cmd: string, args?: unknown) => reply(cmd, args)),
    listen: (event: string, h: Handler) => {
      handlers.set(next, [event, h]);
      return next++;
    },
    unlisten: (_event: string, id: number) => void handlers.delete(id),
    onBeforeExit: (h: unknown) => void exitHooks.push(h),
  };
  (globalThis as { window?: unknown }).window = { __QUILLMAR_IPC__: ipc };
  const emit = (event: string, payload: unknown) => {
    for (const [id, [name, h]] of handlers) if (name === event) h({ event, id, payload });
  };
  return { ipc, emit, exitHooks };
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe("invoke", () => {
  it("rejects with the plain failure value: an object for a CommandError, a text for a message", async () => {
    installFakeBridge(async (cmd) => {
      if (cmd === "book_metadata") throw { code: 10001, message: "path not found: /x" };
      if (cmd === "ocr_start") throw "OCR 失败";
      if (cmd === "broken") throw new TypeError("Load failed");
      return null;
    });
    const rejection = await invoke("book_metadata", { path: "/x" }).catch((e: unknown) => e);
    expect(rejection).toEqual({ code: 10001, message: "path not found: /x" });
    expect(rejection).not.toBeInstanceOf(Error);
    await expect(invoke("ocr_start", {})).rejects.toBe("OCR 失败");
    await expect(invoke("broken")).rejects.toBe("Load failed");
  });

  it("resolves JSON values and byte replies as they come, passing arguments through", async () => {
    const buf = new Uint8Array([1, 2, 3]).buffer;
    const { ipc } = installFakeBridge(async (cmd) => (cmd === "read_book_bytes" ? buf : { ok: 1 }));
    expect(await invoke("read_book_bytes", { path: "/b.pdf" })).toBe(buf);
    expect(await invoke("book_metadata", { path: "/b.pdf" })).toEqual({ ok: 1 });
    expect(ipc.invoke).toHaveBeenCalledWith("read_book_bytes", { path: "/b.pdf" }, undefined);
    await invoke("ocr_probe");
    expect(ipc.invoke).toHaveBeenLastCalledWith("ocr_probe", {}, undefined);
  });

  it("reports 'not in the desktop host' outside it", async () => {
    expect(isDesktopRuntime()).toBe(false);
    await expect(invoke("ocr_probe")).rejects.toBe(NOT_IN_DESKTOP);
    await expect(listen("ocr:progress", () => {})).rejects.toBe(NOT_IN_DESKTOP);
    expect(() => onBeforeExit(() => {})).not.toThrow();
  });
});

describe("listen", () => {
  it("hands {payload} to the handler until unlistened", async () => {
    const { emit } = installFakeBridge(async () => null);
    expect(isDesktopRuntime()).toBe(true);
    const seen: unknown[] = [];
    const stop = await listen<{ n: number }>("ocr:progress", (e) => seen.push(e.payload));
    emit("ocr:progress", { n: 1 });
    emit("other", { n: 9 });
    stop();
    stop();
    emit("ocr:progress", { n: 2 });
    expect(seen).toEqual([{ n: 1 }]);
  });
});

describe("failureText", () => {
  it.each([
    ["text", "text"],
    [{ code: 10002, message: "too large" }, "too large"],
    [new Error("boom"), "boom"],
    [42, "42"],
  ])("%o -> %s", (value, text) => expect(failureText(value)).toBe(text));
});
