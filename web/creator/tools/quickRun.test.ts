import { describe, expect, it } from "vitest";
import type { AnalysisTaskStatus, RunEvent } from "../../ai/cloud";
import type { PoolQuote } from "../assets/types";
import type { QuickCopy, QuickCopyKit, SeriesPlan } from "./quickKit";
import { digestProgress, QUICK_MSG, QuickStop, runQuickStudio, type QuickDeps } from "./quickRun";
import type { QuickPhase } from "./quickSteps";
import { xhsTaskKey, xhsTaskStore } from "./taskStore";

const BOOK = { id: "b1", title: "原则" };

function memoryStorage() {
  const m = new Map<string, string>();
  return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), removeItem: (k: string) => void m.delete(k), m };
}

const plan = (angle: string): SeriesPlan => ({ angle, title: angle + "的标题", concept: "", quote: "", method: "", forWhom: "" });

/** A copy kit whose outputs name their inputs, so the run's calls can be read back. */
const kit: QuickCopyKit = {
  classifyBook: async (title) => (title === BOOK.title ? "business" : "general"),
  categoryLabel: (c) => ({ business: "商业", general: "通用" })[c] ?? "通用",
  pickQuotes: (chapters, limit) =>
    chapters
      .filter((c) => c.content.includes("「"))
      .slice(0, limit)
      .map((c): PoolQuote => ({ text: c.content.slice(c.content.indexOf("「") + 1, c.content.indexOf("」")), chapter: c.title, chapterNo: c.idx + 1, verbatim: true })),
  buildSeriesBrief: (chapters) => chapters.map((c) => c.title).join("|"),
  withXhsVoice: (s) => "[voice]" + s,
  topicPlanSystem: "[plan]",
  buildTopicPlanPrompt: () => "plan",
  parseTopicPlan: (reply) => {
    try {
      const v = JSON.parse(reply);
      return Array.isArray(v) ? v.map((a: string) => plan(a)) : [];
    } catch {
      return [];
    }
  },
  buildQuickNotePrompt: (_t, p, _q, _b, _c, i, n) => `note:${p.angle}:${i}/${n}`,
  buildQuickOneShotPrompt: () => "oneshot",
  parseJsonReply: (reply) => {
    try {
      return JSON.parse(reply);
    } catch {
      return null;
    }
  },
  normalizeQuickCopy: (r, title, quotes) => ({ title: String(r?.title ?? title), body: String(r?.body ?? ""), tags: ["读书笔记"], quotes: quotes.map((q) => q.text) }),
  fallbackQuickCopy: (p) => ({ title: p.title, body: "fallback", tags: ["读书笔记"], quotes: [] }),
};

interface World {
  text?: string;
  stored?: string;
  /** statuses the task reads give, one per read (the last repeats); a string is thrown */
  reads?: (Partial<AnalysisTaskStatus> | Error)[];
  /** answers to chat calls by the start of their user text; an Error is thrown */
  chat?: Record<string, string | Error>;
  chapters?: { idx: number; title: string; content: string }[];
}

function world(w: World) {
  const storage = memoryStorage();
  const tasks = xhsTaskStore(storage);
  if (w.stored) tasks.set(BOOK.id, w.stored);
  const log = { created: 0, reads: 0, sleeps: [] as number[], chats: [] as string[], phases: [] as QuickPhase[], progress: [] as string[], copies: [] as QuickCopy[][], events: [] as RunEvent[], storedAtRead: [] as (string | null)[] };
  let clock = 0;
  const reads = w.reads ?? [{ status: "done" }];
  const chat: Record<string, string | Error> = { plan: "不是数组", oneshot: '{"title":"一篇"}', ...w.chat };
  const deps: QuickDeps = {
    loadText: async () => w.text ?? "正文".repeat(900),
    chat: async (_s, user) => {
      log.chats.push(user);
      const key = Object.keys(chat).find((k) => user.startsWith(k));
      const a = key ? chat[key] : `{"title":"${user}"}`;
      if (a instanceof Error) throw a;
      return a;
    },
    createTask: async () => {
      log.created++;
      return { taskId: "t-new", runId: "r-new", total: 2 };
    },
    getTask: async () => {
      log.storedAtRead.push(tasks.get(BOOK.id));
      const r = reads[Math.min(log.reads++, reads.length - 1)];
      if (r instanceof Error) throw r;
      return { status: "running", done: 0, total: 2, runId: "r-old", ...r } as AnalysisTaskStatus;
    },
    getResult: async () => ({
      chapters: w.chapters ?? [
        { idx: 0, title: "", content: "## 原句摘录\n「凡事都有原则可循」" },
        { idx: 1, title: "第二章", content: "「痛苦加反思等于进步」" },
      ],
    }),
    getRunChapters: async () => [],
    streamRun: async () => {},
    tasks,
    kit,
    sleep: async (ms) => {
      log.sleeps.push(ms);
      clock += ms;
    },
    now: () => clock,
  };
  const sink = {
    phase: (p: QuickPhase) => void log.phases.push(p),
    progress: (t: string) => void log.progress.push(t),
    live: () => {},
    quotes: () => {},
    category: () => {},
    plans: () => {},
    copies: (c: QuickCopy[]) => void log.copies.push(c),
    render: async () => {},
  };
  const run = () => runQuickStudio({ book: BOOK, alive: () => true }, deps, sink);
  return { deps, storage, log, run, tasks };
}

async function stopOf(p: Promise<void>): Promise<string> {
  try {
    await p;
  } catch (e) {
    if (e instanceof QuickStop) return e.message;
    throw e;
  }
  return "";
}

describe("quick studio run", () => {
  it.each([
    { name: "a scanned book", w: { text: "  \n " }, stop: QUICK_MSG.noText, created: 0, stored: null },
    { name: "a task the cloud fails", w: { reads: [{ status: "running" as const }, { status: "failed" as const, error: "模型超时" }] }, stop: "模型超时", created: 1, stored: null },
    { name: "a cancelled task", w: { reads: [{ status: "cancelled" as const }] }, stop: QUICK_MSG.cancelled, created: 1, stored: null },
    { name: "a cloud that stops answering", w: { reads: [new Error("断网")] }, stop: QUICK_MSG.disconnected, created: 1, stored: "t-new" },
    { name: "a breakdown without quotes", w: { chapters: [{ idx: 0, title: "一", content: "没有原句" }] }, stop: QUICK_MSG.noQuotes, created: 1, stored: null },
    { name: "a stored task the cloud reports as failed", w: { stored: "t-old", reads: [{ status: "failed" as const }, { status: "failed" as const, error: "又失败" }] }, stop: "又失败", created: 1, stored: null },
  ])("stops on $name with its message, keeping the task id only while the cloud task may still run", async ({ w, stop, created, stored }) => {
    const { run, log, tasks } = world(w);
    expect(await stopOf(run())).toBe(stop);
    expect(log.created).toBe(created);
    expect(tasks.get(BOOK.id)).toBe(stored);
  });

  it("stores the new task's id under the book while it runs and forgets it when done", async () => {
    const { run, log, storage } = world({ reads: [{ status: "running", done: 1 }, { status: "done" }] });
    await run();
    expect(log.storedAtRead).toEqual(["t-new", "t-new"]);
    expect(log.sleeps).toEqual([2000, 2000]);
    expect(storage.m.has(xhsTaskKey(BOOK.id))).toBe(false);
    expect(log.progress).toContain("正在拆解第 2 / 2 章");
    expect(log.progress).toContain(QUICK_MSG.done(2));
    expect(log.phases).toEqual(["digesting", "quoting", "copying", "done"]);
  });

  it("reads an unreachable task four times, pausing after every failure, the last one too", async () => {
    const { run, log } = world({ reads: [new Error("断网")] });
    expect(await stopOf(run())).toBe(QUICK_MSG.disconnected);
    expect(log.reads).toBe(4);
    expect(log.sleeps).toEqual([2000, 2500, 2500, 2500, 2500]);
  });

  it("resumes a stored running task without creating one, reading it at once", async () => {
    const { run, log, tasks } = world({ stored: "t-old", reads: [{ status: "running" }, { status: "done" }] });
    await run();
    expect(log.created).toBe(0);
    expect(log.progress).toContain(QUICK_MSG.resuming);
    // the resume read, then the first poll without a wait
    expect(log.sleeps).toEqual([]);
    expect(tasks.get(BOOK.id)).toBeNull();
  });

  it("writes exactly one copy when the planner's answer is not an array", async () => {
    const { run, log } = world({});
    await run();
    expect(log.chats.filter((c) => c === "oneshot")).toHaveLength(1);
    expect(log.copies.at(-1)!.map((c) => c.title)).toEqual(["一篇"]);
    expect(log.progress).toContain(QUICK_MSG.single);
    expect(log.phases.at(-1)).toBe("done");
  });

  it("writes one copy per plan, a failed one replaced by the plan's fallback", async () => {
    const { run, log } = world({ chat: { plan: '["破防", "方法", "反常识"]', "note:方法": new Error("超时") } });
    await run();
    expect(log.copies.map((c) => c.length)).toEqual([0, 1, 2, 3]);
    expect(log.copies.at(-1)!.map((c) => c.body)).toEqual(["", "fallback", ""]);
    expect(log.chats.filter((c) => c.startsWith("note:"))).toEqual(["note:破防:1/3", "note:方法:2/3", "note:反常识:3/3"]);
    expect(log.progress).toContain("正在写第 2/3 条：方法…");
    expect(log.progress).toContain(QUICK_MSG.series(3));
    expect(log.phases).toEqual(["digesting", "quoting", "copying", "rendering", "done"]);
  });

  it("names the classifier's category when it creates the task", async () => {
    const { run, log } = world({});
    await run();
    expect(log.progress).toContain(QUICK_MSG.creating("商业"));
  });
});

describe("digest progress line", () => {
  it.each([
    { args: [0, 5, 0, 0], line: "正在拆解第 1 / 5 章" },
    { args: [5, 5, 0, 0], line: "正在拆解第 5 / 5 章" },
    { args: [2, 5, 2, 0], line: "正在拆解第 3 / 5 章（已完成 2 章，下方可看逐章结果）" },
    { args: [2, 5, 0, 200_000], line: "正在拆解第 3 / 5 章；已 3 分钟，任务在云端继续，可以离开或关掉面板，回来自动接上" },
  ] as { args: [number, number, number, number]; line: string }[])("$line", ({ args, line }) => {
    expect(digestProgress(...args)).toBe(line);
  });
});
