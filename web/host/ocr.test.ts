import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBridge } from "./fakeBridge";

vi.mock("./bridge", async (actual) => ({ ...(await actual<object>()), ...(await import("./fakeBridge")).fakeBridgeModule() }));

import { ocrClient, OCR_DESKTOP_ONLY } from "./ocr";

const fake = fakeBridge;
beforeEach(() => fake().reset());

describe("OCR client on the desktop", () => {
  it("starts with the default options and passes the host's refusal on as an error", async () => {
    fake().reply("ocr_start", "ocr-bk1-1");
    expect(await ocrClient.start({ bookId: "bk1", srcPath: "/b/a.pdf" })).toBe("ocr-bk1-1");
    expect(fake().calls[0]).toEqual({
      command: "ocr_start",
      args: { bookId: "bk1", srcPath: "/b/a.pdf", dpi: 200, maxPages: 0, resume: true, engine: "auto" },
    });
    fake().reply("ocr_start", () => {
      throw "源文件不存在：/b/a.pdf";
    });
    await expect(ocrClient.start({ bookId: "bk1", srcPath: "/b/a.pdf", dpi: 300, maxPages: 2, resume: false, engine: "tesseract" })).rejects.toThrow(
      "源文件不存在：/b/a.pdf",
    );
    expect(fake().calls[1].args).toMatchObject({ dpi: 300, maxPages: 2, resume: false, engine: "tesseract" });
  });

  it("answers false or null when a call fails, and the unavailable record with the failure when the probe does", async () => {
    for (const cmd of ["ocr_probe", "ocr_cancel", "ocr_output_path", "ocr_discard"]) fake().reply(cmd, () => { throw "boom"; });
    expect(await ocrClient.probe()).toEqual({ available: false, engine: "none", python: "", version: "", detail: "boom", script: "" });
    expect(await ocrClient.cancel("t")).toBe(false);
    expect(await ocrClient.outputPath("bk1")).toBeNull();
    expect(await ocrClient.discard("bk1")).toBe(false);
    fake().reply("ocr_output_path", "/d/ocr/bk1.pdf");
    fake().reply("ocr_discard", true);
    expect(await ocrClient.outputPath("bk1")).toBe("/d/ocr/bk1.pdf");
    expect(await ocrClient.discard("bk1")).toBe(true);
  });

  it("listens in the order progress, done, warn, error and stops listening on request", async () => {
    const got: string[] = [];
    const stop = await ocrClient.subscribe({
      onError: (e) => got.push(`error:${e.code}`),
      onProgress: (e) => got.push(`progress:${e.page}`),
      onDone: (e) => got.push(`done:${e.out}`),
    });
    expect(fake().module.listen.mock.calls.map((c) => c[0])).toEqual(["ocr:progress", "ocr:done", "ocr:error"]);
    fake().emit("ocr:progress", { taskId: "t", page: 2, total: 3 });
    fake().emit("ocr:done", { taskId: "t", out: "/o.pdf", pages: 3, engine: "x" });
    fake().emit("ocr:warn", { taskId: "t", message: "m" });
    fake().emit("ocr:error", { taskId: "t", code: "NO_ENGINE", message: "m" });
    expect(got).toEqual(["progress:2", "done:/o.pdf", "error:NO_ENGINE"]);
    stop();
    expect(["ocr:progress", "ocr:done", "ocr:error"].map((n) => fake().listenerCount(n))).toEqual([0, 0, 0]);
  });
});

describe("OCR client in a browser", () => {
  it("gives the fixed answers and never calls the host", async () => {
    fake().state.desktop = false;
    expect(ocrClient.ocrSupported()).toBe(false);
    expect(await ocrClient.probe()).toEqual({ available: false, engine: "none", python: "", version: "", detail: OCR_DESKTOP_ONLY, script: "" });
    await expect(ocrClient.start({ bookId: "a", srcPath: "/a.pdf" })).rejects.toThrow(OCR_DESKTOP_ONLY);
    expect(await ocrClient.cancel("t")).toBe(false);
    expect(await ocrClient.outputPath("a")).toBeNull();
    expect(await ocrClient.discard("a")).toBe(false);
    await ocrClient.subscribe({ onDone: () => undefined });
    expect(fake().calls).toEqual([]);
    expect(fake().listenerCount("ocr:done")).toBe(0);
  });
});
