import { unzipSync, strFromU8 } from "fflate";
import { describe, expect, it } from "vitest";
import type { BookMeta } from "../../../store/records";
import { batchZip, batchZipName, resultFileName, resultMarkdown } from "./markdown";
import { BATCH_MSG, itemPercent, newQueue, startBatch, type BatchDeps, type QueueItem } from "./queue";

const book = (id: string, title = `书${id}`): BookMeta =>
  ({ id, title, author: "", format: "epub", size: 1, pageCount: 0, cover: null, addedAt: 0, lastReadAt: null, sourceRef: `/b/${id}` }) as BookMeta;

interface FakeTask {
  bookId: string;
  polls: number;
}

/** A cloud whose tasks finish after `pollsToDone` polls (never when Infinity), on a clock that sleeps move. */
function fakeWorld(opts: { pollsToDone?: number; text?: (id: string) => string | null; statusOf?: (t: FakeTask, attempt: number) => string } = {}) {
  const { pollsToDone = 2, text = () => "正文" } = opts;
  let clock = 0;
  let seq = 0;
  let loading = 0;
  const world = {
    maxLoading: 0,
    created: [] as { bookId: string; title: string; text: string; category: string }[],
    cancelled: [] as string[],
    tasks: new Map<string, FakeTask>(),
    onSleep: (_ms: number) => {},
    history: [] as QueueItem[][],
  };
  const attempts = new Map<string, number>();
  const deps: BatchDeps = {
    async loadText(b) {
      loading++;
      world.maxLoading = Math.max(world.maxLoading, loading);
      await Promise.resolve();
      loading--;
      const t = text(b.id);
      return t === null ? null : { text: t };
    },
    async createTask(req) {
      world.created.push(req);
      attempts.set(req.bookId, (attempts.get(req.bookId) ?? 0) + 1);
      const taskId = `task${++seq}`;
      world.tasks.set(taskId, { bookId: req.bookId, polls: 0 });
      return { taskId, total: 3 };
    },
    async getTask(id) {
      const t = world.tasks.get(id)!;
      t.polls++;
      const status = opts.statusOf?.(t, attempts.get(t.bookId)!) ?? (t.polls >= pollsToDone ? "done" : "running");
      return { status, done: Math.min(t.polls, 3), total: 3, error: status === "failed" ? "模型出错" : undefined };
    },
    async getResult(id) {
      const t = world.tasks.get(id)!;
      return { chapters: [{ idx: 0, title: "", content: ` ${t.bookId} 的第一章 ` }] };
    },
    async cancelTask(id) {
      world.cancelled.push(id);
    },
    async sleep(ms) {
      world.onSleep(ms);
      clock += ms;
    },
    now: () => clock,
  };
  return { world, deps };
}

async function runAll(books: BookMeta[], ticked: string[], deps: BatchDeps, world: { history: QueueItem[][] }, shelf = () => books) {
  const run = startBatch(newQueue(books, new Set(ticked)), shelf, deps, (items) => world.history.push(items));
  await run.finished;
  return { run, last: world.history[world.history.length - 1] };
}

describe("batch queue", () => {
  it("works through the ticked books in shelf order, two at a time, each to its chapters", async () => {
    const books = [book("a"), book("b"), book("c"), book("d")];
    const { world, deps } = fakeWorld();
    const { last } = await runAll(books, ["d", "a", "c"], deps, world);
    expect(last.map((i) => [i.bookId, i.status, i.done, i.total, i.error])).toEqual([
      ["a", "done", 1, 1, ""],
      ["c", "done", 1, 1, ""],
      ["d", "done", 1, 1, ""],
    ]);
    expect(world.maxLoading).toBe(2);
    expect(world.created.map((r) => [r.bookId, r.title, r.category])).toEqual([
      ["a", "书a", "general"],
      ["c", "书c", "general"],
      ["d", "书d", "general"],
    ]);
  });

  it("with one ticked book starts one worker", async () => {
    const { world, deps } = fakeWorld();
    const { last } = await runAll([book("a"), book("b")], ["a"], deps, world);
    expect(world.maxLoading).toBe(1);
    expect(last.map((i) => i.status)).toEqual(["done"]);
  });

  it("abandons a task still running after 10 minutes and asks again; the third timeout fails the book", async () => {
    const { world, deps } = fakeWorld({ pollsToDone: Infinity });
    const { last } = await runAll([book("a")], ["a"], deps, world);
    expect(last[0]).toMatchObject({ status: "failed", error: BATCH_MSG.timeout, retries: 2 });
    expect(world.created).toHaveLength(3);
    expect(world.created[2]).toEqual(world.created[0]);
    expect(world.cancelled).toEqual([]);
    // each attempt polls until more than 600 s have passed since its task was created
    expect([...world.tasks.values()].map((t) => t.polls)).toEqual([241, 241, 241]);
  });

  it("a book without text fails three times, showing the retry errors between", async () => {
    const { world, deps } = fakeWorld({ text: () => "  \n " });
    const { last } = await runAll([book("a")], ["a"], deps, world);
    const errors = [...new Set(world.history.map((h) => h[0].error).filter(Boolean))];
    expect(errors).toEqual([BATCH_MSG.retry(0, BATCH_MSG.noText), BATCH_MSG.retry(1, BATCH_MSG.noText), BATCH_MSG.noText]);
    expect(errors[0]).toBe("第 1 次失败：无法提取正文（扫描版 PDF 或格式不支持），正在重试…");
    expect(last[0]).toMatchObject({ status: "failed", retries: 2 });
    expect(world.created).toEqual([]);
  });

  it("retries a task the service reports failed and takes the next attempt's result", async () => {
    const { world, deps } = fakeWorld({ statusOf: (t, attempt) => (attempt === 1 ? "failed" : t.polls >= 1 ? "done" : "running") });
    const { last } = await runAll([book("a")], ["a"], deps, world);
    expect(world.history.some((h) => h[0].error === "第 1 次失败：模型出错，正在重试…")).toBe(true);
    expect(last[0]).toMatchObject({ status: "done", retries: 1, error: "" });
  });

  it("fails a book no longer on the shelf without asking the service", async () => {
    const { world, deps } = fakeWorld();
    const { last } = await runAll([book("a")], ["a"], deps, world, () => []);
    expect(last[0]).toMatchObject({ status: "failed", error: "书籍不存在（可能已删除）" });
    expect(world.created).toEqual([]);
  });

  it("cancelling during a poll pause cancels the running tasks; books not yet started stay queued", async () => {
    const { world, deps } = fakeWorld({ pollsToDone: Infinity });
    let run: ReturnType<typeof startBatch> | null = null;
    let pauses = 0;
    world.onSleep = (ms) => {
      if (ms === 2_500 && ++pauses === 3) run!.cancel();
    };
    run = startBatch(newQueue([book("a"), book("b"), book("c")], new Set(["a", "b", "c"])), () => [book("a"), book("b"), book("c")], deps, (items) =>
      world.history.push(items),
    );
    await run.finished;
    const last = world.history[world.history.length - 1];
    expect(last.map((i) => i.status)).toEqual(["cancelled", "cancelled", "queued"]);
    expect(new Set(world.cancelled)).toEqual(new Set(["task1", "task2"]));
    expect(world.created.map((r) => r.bookId)).toEqual(["a", "b"]);
  });
});

describe("batch results", () => {
  it("writes a result as Markdown, heading untitled chapters by their number", () => {
    expect(
      resultMarkdown("原则", [
        { idx: 0, title: "序", content: "  第一段\n" },
        { idx: 4, title: "", content: "第五章" },
      ]),
    ).toBe("# 原则\n\n## 序\n\n第一段\n\n## 第 5 章\n\n第五章\n");
  });

  it.each([
    ["原则", "原则.md"],
    ["", "untitled.md"],
    ['a\\b/c:d*?"e<>|f', "a_b_c_d_e_f.md"],
    ["长".repeat(90), `${"长".repeat(80)}.md`],
  ])("names %j as %j", (title, name) => {
    expect(resultFileName(title)).toBe(name);
  });

  it("packs every finished result, the later of two equal names winning, under the UTC date", () => {
    const item = (bookId: string, title: string, status: QueueItem["status"], content: string): QueueItem => ({
      bookId,
      title,
      status,
      done: 1,
      total: 1,
      error: "",
      retries: 0,
      chapters: [{ idx: 0, title: "一", content }],
    });
    const files = unzipSync(batchZip([item("a", "甲", "done", "旧"), item("b", "乙", "failed", "x"), item("c", "甲", "done", "新")]));
    expect(Object.keys(files)).toEqual(["甲.md"]);
    expect(strFromU8(files["甲.md"])).toBe("# 甲\n\n## 一\n\n新\n");
    expect(batchZipName(new Date("2026-12-15T23:30:00-05:00"))).toBe("quillmar-batch-2026-12-16.zip");
  });

  it.each([
    ["running", 1, 3, 33],
    ["running", 5, 3, 100],
    ["loading", 0, 0, 8],
    ["queued", 0, 0, 0],
    ["done", 7, 7, 100],
  ] as const)("a %s row at %i / %i shows %i %%", (status, done, total, pct) => {
    expect(itemPercent({ status, done, total })).toBe(pct);
  });
});
