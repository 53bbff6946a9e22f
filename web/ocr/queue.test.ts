// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { PROBE_OK, queueWithFakes, settle } from "./testkit";
import type { OcrJob } from "./queue";

const job = (bookId: string, pages = 10): OcrJob => ({ bookId, srcPath: `/books/${bookId}.pdf`, pages });
const phases = (q: ReturnType<typeof queueWithFakes>["queue"], ...ids: string[]) => ids.map((id) => q.getOcrState(id).phase);

describe("OCR queue", () => {
  it("runs one job at a time, first in first out, with the fixed start options", async () => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    await queue.enqueueOcr(job("b"));
    expect(fake.starts.map((s) => s.req)).toEqual([{ bookId: "a", srcPath: "/books/a.pdf", maxPages: 0 }]);
    expect(phases(queue, "a", "b")).toEqual(["queued", "queued"]);
    fake.starts[0].resolve("t1");
    await settle();
    expect(phases(queue, "a", "b")).toEqual(["running", "queued"]);
    fake.progress("t1", 3, 10, "starting");
    expect(queue.getOcrState("a")).toMatchObject({ phase: "running", page: 3, total: 10, stage: "starting" });
    fake.done("t1", 10);
    await settle();
    expect(phases(queue, "a", "b")).toEqual(["done", "queued"]);
    expect(fake.starts.map((s) => s.req.bookId)).toEqual(["a", "b"]);
  });

  it.each([
    ["three failed pages", ["a", "b", "c"], "3 页识别失败"],
    ["no failed pages", [], undefined],
    ["a failed field that is not a list", "oops", undefined],
  ])("done with %s", async (_, failed, error) => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    fake.starts[0].resolve("t1");
    await settle();
    fake.warn("t1", "第 2 页识别失败：timeout");
    fake.done("t1", 12, failed);
    expect(queue.getOcrState("a")).toEqual({
      phase: "done", page: 12, total: 12, warns: ["第 2 页识别失败：timeout"], outPath: "/data/ocr/t1.pdf", engine: "tesseract",
      ...(error ? { error } : {}),
    });
  });

  it.each([
    ["NO_ENGINE", "unsupported"],
    ["OCR_FAILED", "failed"],
    ["EXIT_NONZERO", "failed"],
  ])("an error %s ends the run as %s and the next job starts", async (code, phase) => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    await queue.enqueueOcr(job("b"));
    fake.starts[0].resolve("t1");
    await settle();
    fake.error("t1", code, "识别出错");
    await settle();
    expect(queue.getOcrState("a")).toMatchObject({ phase, error: "识别出错" });
    expect(fake.starts[1].req.bookId).toBe("b");
  });

  it("applies events that arrive before the start reply, also a terminal one, and drops other tasks' events", async () => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    await queue.enqueueOcr(job("b"));
    fake.error("old", "EXIT_NONZERO", "a killed run");
    fake.progress("t1", 0, 10, "starting");
    fake.warn("t1", "w");
    fake.error("t1", "NO_ENGINE", "没有可用的 OCR 引擎");
    expect(phases(queue, "a")).toEqual(["queued"]);
    fake.starts[0].resolve("t1");
    await settle();
    expect(queue.getOcrState("a")).toMatchObject({ phase: "unsupported", error: "没有可用的 OCR 引擎", warns: ["w"] });
    expect(fake.starts[1].req.bookId).toBe("b");
    fake.starts[1].resolve("t2");
    await settle();
    expect(phases(queue, "b")).toEqual(["running"]);
  });

  it("cancelling the running book ends its task, keeps total and warns, and starts the next; its late error changes nothing", async () => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    await queue.enqueueOcr(job("b"));
    fake.starts[0].resolve("t1");
    await settle();
    fake.progress("t1", 4, 10);
    fake.warn("t1", "w");
    await queue.cancelOcr("a");
    expect(fake.client.cancel).toHaveBeenCalledWith("t1");
    expect(queue.getOcrState("a")).toEqual({ phase: "idle", page: 0, total: 10, warns: ["w"] });
    fake.error("t1", "EXIT_NONZERO", "进程被终止");
    expect(phases(queue, "a")).toEqual(["idle"]);
    expect(fake.starts[1].req.bookId).toBe("b");
  });

  it("cancelling a waiting book takes it off the list", async () => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    await queue.enqueueOcr(job("b"));
    await queue.cancelOcr("b");
    fake.starts[0].resolve("t1");
    await settle();
    fake.done("t1", 10);
    await settle();
    expect(fake.starts).toHaveLength(1);
    expect(phases(queue, "a", "b")).toEqual(["done", "idle"]);
  });

  it("cancelling while the start request is out ends the run once it has an id and never shows it running", async () => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    await queue.enqueueOcr(job("b"));
    await queue.cancelOcr("a");
    expect(phases(queue, "a")).toEqual(["idle"]);
    expect(fake.starts).toHaveLength(1); // still one start at a time
    fake.progress("t1", 1, 10);
    fake.starts[0].resolve("t1");
    await settle();
    expect(fake.client.cancel).toHaveBeenCalledWith("t1");
    expect(phases(queue, "a", "b")).toEqual(["idle", "queued"]);
    expect(fake.starts[1].req.bookId).toBe("b");
    fake.progress("t1", 2, 10);
    expect(phases(queue, "a")).toEqual(["idle"]);
  });

  it("a failed start makes the book unsupported with the host's message, and the queue goes on", async () => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    await queue.enqueueOcr(job("b"));
    fake.starts[0].reject(new Error("未找到 Python 解释器"));
    await settle();
    expect(queue.getOcrState("a")).toMatchObject({ phase: "unsupported", error: "未找到 Python 解释器" });
    expect(fake.starts[1].req.bookId).toBe("b");
  });

  it("enqueueing a queued or running book changes nothing; a done book runs again", async () => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    await queue.enqueueOcr(job("a"));
    fake.starts[0].resolve("t1");
    await settle();
    await queue.enqueueOcr(job("a"));
    expect(fake.starts).toHaveLength(1);
    fake.done("t1", 10);
    await settle();
    await queue.enqueueOcr(job("a", 11));
    expect(fake.starts).toHaveLength(2);
    expect(queue.getOcrState("a")).toMatchObject({ phase: "queued", total: 11 });
  });

  it("without an engine the book is unsupported with the probe's detail and nothing starts", async () => {
    const { fake, queue } = queueWithFakes({ probe: { ...PROBE_OK, available: false, engine: "none", detail: "未找到 Python 解释器" } });
    await queue.enqueueOcr(job("a"));
    expect(queue.getOcrState("a")).toMatchObject({ phase: "unsupported", error: "未找到 Python 解释器" });
    expect(fake.starts).toHaveLength(0);
  });

  it.each([
    [50, null],
    [51, "这是一本 51 页的扫描书，全书识别预计需要 1.1 小时，建议挂机运行，识别结果将自动保存。是否现在开始？"],
    [200, "这是一本 200 页的扫描书，全书识别预计需要 4.2 小时，建议挂机运行，识别结果将自动保存。是否现在开始？"],
  ])("a book of %i pages asks %s", async (pages, question) => {
    const { fake, confirm, queue } = queueWithFakes();
    await queue.startOcrWithConfirm(job("a", pages));
    expect(confirm.mock.calls.map((c) => c[0])).toEqual(question ? [question] : []);
    expect(fake.starts).toHaveLength(1);
  });

  it("declining the question leaves the book idle", async () => {
    const { fake, confirm, queue } = queueWithFakes();
    confirm.mockReturnValue(false);
    await queue.startOcrWithConfirm(job("a", 120));
    expect(fake.starts).toHaveLength(0);
    expect(phases(queue, "a")).toEqual(["idle"]);
  });

  it("retry clears the error and warns and runs the last job again", async () => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    fake.starts[0].resolve("t1");
    await settle();
    fake.warn("t1", "w");
    fake.error("t1", "OCR_FAILED", "坏了");
    await settle();
    await queue.retryOcr(queue.getLastOcrJob("a")!);
    expect(queue.getOcrState("a")).toMatchObject({ phase: "queued", warns: [] });
    expect(queue.getOcrState("a").error).toBeUndefined();
    expect(fake.starts[1].req).toEqual({ bookId: "a", srcPath: "/books/a.pdf", maxPages: 0 });
  });

  it("lists running, queued and failed books in the order they first got a state", async () => {
    const { fake, queue } = queueWithFakes();
    await queue.enqueueOcr(job("a"));
    await queue.enqueueOcr(job("b"));
    await queue.enqueueOcr(job("c"));
    fake.starts[0].resolve("t1");
    await settle();
    fake.error("t1", "OCR_FAILED", "x");
    await settle();
    const first = queue.getOcrActivity();
    expect(first.items.map((i) => [i.bookId, i.state.phase])).toEqual([["a", "failed"], ["b", "queued"], ["c", "queued"]]);
    expect(queue.getOcrActivity()).toBe(first); // stable between changes
    await queue.cancelOcr("a");
    await queue.cancelOcr("c");
    expect(queue.getOcrActivity().items.map((i) => i.bookId)).toEqual(["b"]);
  });

  it("after a reload a book whose output exists shows done through useOcrState; a browser never asks", async () => {
    const { fake, queue } = queueWithFakes();
    fake.outputs.set("a", "/data/ocr/a.pdf");
    const { result } = renderHook(() => queue.useOcrState("a"));
    await act(settle);
    await act(settle);
    expect(result.current).toMatchObject({ phase: "done", outPath: "/data/ocr/a.pdf" });

    const web = queueWithFakes({ isDesktop: () => false });
    web.fake.outputs.set("a", "/data/ocr/a.pdf");
    const r2 = renderHook(() => web.queue.useOcrState("a"));
    await act(settle);
    expect(r2.result.current.phase).toBe("idle");
    expect(web.fake.client.outputPath).not.toHaveBeenCalled();
    expect(web.fake.client.probe).not.toHaveBeenCalled();
    expect(web.queue.getOcrProbe()).toBeNull();
  });

  it("a restore never overrides a book that is running", async () => {
    const { fake, queue } = queueWithFakes();
    fake.outputs.set("a", "/data/ocr/a.pdf");
    await queue.enqueueOcr(job("a"));
    await queue.restoreOcrState("a");
    expect(phases(queue, "a")).toEqual(["queued"]);
  });
});
