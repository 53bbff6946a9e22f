// The breakdown calls against the loopback fake: idempotency keys, the run stream with resumption,
// tasks with polling, book assets, and which refusals sign the user out.
import { describe, expect, it } from "vitest";
import { getAuthToken } from "../../sync/auth";
import { cloudAnalyze, createAnalysisTask } from "./analyze";
import { fetchBookAssets, putBookAssets } from "./assets";
import { analysisKey, djb2 } from "./idempotency";
import { CLOUD_LIMITS } from "./messages";
import { getRunChapters, streamAnalysisRun } from "./runStream";
import { cancelAnalysisTask, getAnalysisTask, getAnalysisTaskResult, runAnalysisTask } from "./tasks";
import { sse, useFakeCloud } from "./testKit";
import type { RunEvent } from "./types";

const kit = useFakeCloud();
const BOOK = { bookId: "b1", title: "论语", text: "学而第一\n学而时习之。\n\n为政第二\n为政以德。\n\n八佾第三\n是可忍也。\n\n里仁第四\n里仁为美。" };

async function collect(runId: string): Promise<RunEvent[]> {
  const events: RunEvent[] = [];
  await streamAnalysisRun(runId, (e) => events.push(e));
  return events;
}
const streamRequests = () => kit.cloud.requests.filter((r) => r.path.endsWith("/stream"));

describe("idempotency key", () => {
  it("hashes book id, title, length, head, tail and style", () => {
    expect(analysisKey("b1", "t", "abc")).toBe("an-cr7j1l");
    expect(Math.abs(djb2("b1|t|3|abc|abc|"))).toBe(parseInt("cr7j1l", 36));
    const long = "甲".repeat(50) + "乙".repeat(100) + "丙".repeat(70);
    const middleChanged = long.slice(0, 120) + "丁" + long.slice(121);
    expect(analysisKey("b", "t", middleChanged, "风格")).toBe(analysisKey("b", "t", long, "风格")); // only the length and the ends count
    expect(analysisKey("b", "t", "丁" + long.slice(1), "风格")).not.toBe(analysisKey("b", "t", long, "风格"));
    expect(analysisKey("b", "t", long.slice(0, -1) + "丁")).not.toBe(analysisKey("b", "t", long));
    expect(analysisKey("b", "t", "x", "s".repeat(48) + "A")).toBe(analysisKey("b", "t", "x", "s".repeat(48) + "B"));
  });
});

describe("cloudAnalyze and the run stream", () => {
  it("starts a run, joins it on a repeated request, and streams every event in order", async () => {
    const run = await cloudAnalyze(BOOK);
    expect(run).toMatchObject({ chapters: 4, reused: false });
    expect(await cloudAnalyze(BOOK)).toEqual({ ...run, reused: true });
    const [first, second] = kit.cloud.requests;
    expect(first.headers["x-idempotency-key"]).toBe(analysisKey("b1", "论语", BOOK.text));
    expect(second.headers["x-idempotency-key"]).toBe(first.headers["x-idempotency-key"]);
    expect(first.body).toEqual({ ...BOOK, category: "general", style: "" });
    const events = await collect(run.runId);
    expect(events.map((e) => e.type).slice(0, 6)).toEqual(["stage", "stage", "partial", "partial", "chapter_done", "progress"]);
    expect(events.at(-1)).toEqual({ type: "done" });
    const req = streamRequests()[0];
    expect(req.headers.accept).toBe("text/event-stream");
    expect(req.headers.authorization).toBe("Bearer " + kit.token);
    expect(req.headers["last-event-id"]).toBeUndefined();
  });

  it("a stream cut after event 17 is reopened with Last-Event-ID 17 and no event is passed twice", async () => {
    CLOUD_LIMITS.runRetryMs = 10;
    const run = await cloudAnalyze({ ...BOOK, bookId: "cut" });
    kit.cloud.ai.cutNextStreamAfter(17);
    const events = await collect(run.runId);
    expect(streamRequests().map((r) => r.headers["last-event-id"])).toEqual([undefined, "17"]);
    expect(events).toEqual(kit.cloud.ai.runs.get(run.runId)!.events.map((e) => e.data));
  });

  it.each([
    // the first-frame limit is generous where frames do come, so a slow machine doesn't end the stream early
    ["after its first chunk", 3, 3, 5_000],
    ["before any frame, once the reply came", 0, 0, 200],
  ])("a stream silent %s ends quietly without a second attempt", async (_name, after, count, firstFrameMs) => {
    Object.assign(CLOUD_LIMITS, { runFirstFrameMs: firstFrameMs, runIdleMs: 200 });
    const run = await cloudAnalyze({ ...BOOK, bookId: "stall" + after });
    kit.cloud.ai.stallNextStreamAfter(after);
    expect((await collect(run.runId)).length).toBe(count);
    expect(streamRequests().length).toBe(1);
  });

  it.each([
    ["500 twice", [{ status: 500, pieces: [""] }, { status: 500, pieces: [""] }], "云端连接失败（500），请重试"],
    ["no reply head twice", [{ pieces: [], hang: true }, { pieces: [], hang: true }], "云端响应超时（首帧未到），请重试"],
    ["401 twice", [{ status: 401, pieces: [""] }, { status: 401, pieces: [""] }], "登录已过期，请重新登录"],
    ["500, then the events", [{ status: 500, pieces: [""] }, { pieces: [sse({ type: "progress", current: 1, total: 1 }, 1), sse({ type: "done" }, 2)] }], null],
  ])("stream attempts: %s", async (_name, scripts, message) => {
    Object.assign(CLOUD_LIMITS, { runFirstFrameMs: 200, runRetryMs: 10 });
    for (const s of scripts) kit.cloud.ai.scriptNext("/api/ai/runs/r9/stream", s);
    const p = collect("r9");
    if (message) await expect(p).rejects.toThrow(message);
    else expect((await p).map((e) => e.type)).toEqual(["progress", "done"]);
    expect(streamRequests().length).toBe(2);
  });

  it("chapters reflect what was streamed; an unknown run's failure names the status", async () => {
    const run = await cloudAnalyze({ ...BOOK, bookId: "chap" });
    kit.cloud.ai.stallNextStreamAfter(6); // the first chapter is complete
    CLOUD_LIMITS.runIdleMs = 100;
    await collect(run.runId);
    const chapters = await getRunChapters(run.runId);
    expect(chapters.map((c) => c.status)).toEqual(["done", "pending", "pending", "pending"]);
    expect(chapters[0]).toMatchObject({ idx: 0, title: "学而第一" });
    await expect(getRunChapters("nope")).rejects.toThrow("read_chapters_failed_404");
  });

  it.each([
    ["an error text", { error: "text_too_short" }, 400, "text_too_short"],
    ["the unconfigured model", { error: "llm_not_configured" }, 503, "云端模型还没配置好，请联系管理员"],
    ["nothing readable", undefined, 500, "云端返回错误（500）"],
    ["429", { error: "x" }, 429, "请求太频繁了，等 1 分钟再试"],
  ])("cloudAnalyze fails with %s", async (_name, body, status, message) => {
    kit.cloud.failNext("/api/ai/analyze", { status, body });
    await expect(cloudAnalyze(BOOK)).rejects.toThrow(message);
  });
});

describe("tasks", () => {
  it("runs a task to its result with progress lines", async () => {
    const lines: [string, number, number][] = [];
    const result = await runAnalysisTask({ ...BOOK, maxChapters: 3 }, (...a) => lines.push(a), 1);
    expect(result.chapters.map((c) => c.title)).toEqual(["学而第一", "为政第二", "八佾第三"]);
    expect(lines).toEqual([
      ["任务已创建，正在排队…", 0, 3],
      ["正在拆解第 2 / 3 章", 1, 3],
      ["正在拆解第 3 / 3 章", 2, 3],
      ["拆解完成", 3, 3],
    ]);
    expect(kit.cloud.requests[0]).toMatchObject({ path: "/api/ai/tasks", body: { maxChapters: 3, rebuild: false, category: "general" } });
  });

  it("a rebuild's key has the -r suffix and never joins the earlier task", async () => {
    const a = await createAnalysisTask(BOOK);
    const b = await createAnalysisTask({ ...BOOK, rebuild: true });
    const keys = kit.cloud.requests.map((r) => r.headers["x-idempotency-key"]);
    expect(keys[1].startsWith(keys[0] + "-r")).toBe(true);
    expect(b.taskId).not.toBe(a.taskId);
  });

  it.each([
    ["failed with a message", "failed", "配额用完", "配额用完"],
    ["failed without", "failed", undefined, "拆解失败，请重试"],
    ["cancelled", "cancelled", undefined, "已取消本次拆解"],
  ])("a task %s stops the poller", async (_name, status, error, message) => {
    const p = runAnalysisTask({ ...BOOK, bookId: "t-" + _name }, (label) => {
      const task = [...kit.cloud.ai.tasks.values()].at(-1)!;
      if (label.startsWith("任务已创建")) Object.assign(task, { status, error });
    }, 1);
    await expect(p).rejects.toThrow(message);
  });

  it("cancels a task; unknown tasks report each call's own failure", async () => {
    const task = await createAnalysisTask({ ...BOOK, bookId: "cancel" });
    await cancelAnalysisTask(task.taskId);
    expect((await getAnalysisTask(task.taskId)).status).toBe("cancelled");
    await expect(getAnalysisTask("gone")).rejects.toThrow("任务不存在或已过期（服务端重启会丢失运行中的任务），请重新发起");
    await expect(cancelAnalysisTask("gone")).rejects.toThrow("取消失败（404）");
    kit.cloud.failNext("/api/ai/tasks/x/result", { status: 404 });
    await expect(getAnalysisTaskResult("x")).rejects.toThrow("拉取结果失败（404），请重试");
  });
});

describe("book assets", () => {
  it("puts a record and fetches its data; a book with none gives nothing", async () => {
    const record = { title: "论语", category: "classic", data: { chapters: [{ idx: 0 }] } };
    await putBookAssets("书/1", record);
    expect(kit.cloud.requests[0]).toMatchObject({ method: "PUT", path: "/api/assets/%E4%B9%A6%2F1", body: record });
    expect(await fetchBookAssets("书/1")).toEqual(record.data);
    expect(await fetchBookAssets("none")).toBeUndefined();
    kit.cloud.failNext("/api/assets/x", { status: 500 });
    await expect(fetchBookAssets("x")).rejects.toThrow("拉取素材失败（500），请重试");
    kit.cloud.failNext("/api/assets/x", { status: 413 });
    await expect(putBookAssets("x", record)).rejects.toThrow("上传素材失败（413），请重试");
  });
});

describe("a refused token", () => {
  it.each([
    ["cloudAnalyze", () => cloudAnalyze(BOOK), "登录已过期，请重新登录后再拆解", true],
    ["createAnalysisTask", () => createAnalysisTask(BOOK), "登录已过期，请重新登录后再拆解", true],
    ["getAnalysisTask", () => getAnalysisTask("t"), "登录已过期，请重新登录", true],
    ["getAnalysisTaskResult", () => getAnalysisTaskResult("t"), "登录已过期，请重新登录", true],
    ["putBookAssets", () => putBookAssets("b", { title: "", category: "", data: 1 }), "登录已过期，请重新登录", true],
    ["fetchBookAssets", () => fetchBookAssets("b"), null, true],
    ["getRunChapters", () => getRunChapters("r"), "read_chapters_failed_401", false],
    ["cancelAnalysisTask", () => cancelAnalysisTask("t"), "取消失败（401）", false],
  ])("%s", async (_name, call, message, signsOut) => {
    kit.cloud.expireTokens(kit.token);
    if (message) await expect(call()).rejects.toThrow(message);
    else expect(await call()).toBeUndefined();
    expect(getAuthToken() === "").toBe(signsOut);
    expect(kit.authEvents).toBe(signsOut ? 1 : 0);
  });
});
