// One run of the quick studio: the book's text, its category, the cloud breakdown task (resumed when one
// is stored for the book), the quotes and the series of 小红书 copies. The run tells the studio what to
// show through its sink; any stop ends it with a message and the studio goes back to "idle".
import { withRetry, type AnalysisRequest, type AnalysisTask, type AnalysisTaskResult, type AnalysisTaskStatus, type ChatOptions, type RunChapter, type RunEvent } from "../../ai/cloud";
import type { PoolQuote } from "../assets/types";
import { breakdownChapters } from "../books";
import { applyRunEvent, liveDone, liveFromRun, type LiveChapter } from "../live";
import type { QuickChapter, QuickCopy, QuickCopyKit, SeriesPlan } from "./quickKit";
import type { QuickPhase } from "./quickSteps";
import type { XhsTaskStore } from "./taskStore";

export const QUICK_TIMING = {
  pollMs: 2000,
  noteAfterMs: 3 * 60_000,
  giveUpMs: 45 * 60_000,
} as const;

export const QUICK_MSG = {
  reading: "读取正文…",
  noText: "无法提取正文（扫描版 PDF 或格式不支持）",
  classifying: "判断书籍类型…",
  resuming: "发现上次未完成的拆解，正在接续…",
  creating: (label: string) => "已判定类型：" + label + "，正在创建拆解任务…",
  disconnected: "与云端断连（连续多次查询失败），任务仍在云端继续；稍后回来点「继续上次拆解」即可",
  tooLong: "拆解超过 45 分钟仍未完成，任务已保存在本机，稍后回来可继续；也可联系客服查询",
  failed: "拆解失败",
  cancelled: "已取消",
  done: (n: number) => "拆解完成，共 " + n + " 章",
  noQuotes: "没能从拆解结果里挑出金句，可换一本书或稍后再试",
  planning: "规划系列选题…",
  single: "文案已生成（单篇）",
  writing: (i: number, n: number, angle: string) => "正在写第 " + i + "/" + n + " 条：" + angle + "…",
  series: (n: number) => "系列文案完成，共 " + n + " 条",
} as const;

export const QUICK_SYSTEM = {
  single: "你是小红书爆款读书博主。严格只输出 JSON 对象，不要解释、不要 markdown 围栏。",
  series: "你是小红书爆款读书博主。严格只输出一个 JSON 对象，不要解释、不要 markdown 围栏。",
} as const;

/** The progress line while the breakdown runs. */
export function digestProgress(done: number, total: number, liveDone: number, elapsedMs: number): string {
  let line = "正在拆解第 " + Math.min(done + 1, total) + " / " + total + " 章";
  if (liveDone > 0) line += "（已完成 " + liveDone + " 章，下方可看逐章结果）";
  if (elapsedMs >= QUICK_TIMING.noteAfterMs) line += "；已 " + Math.floor(elapsedMs / 60_000) + " 分钟，任务在云端继续，可以离开或关掉面板，回来自动接上";
  return line;
}

export interface QuickDeps {
  loadText(bookId: string): Promise<string>;
  chat(system: string, user: string, options: ChatOptions): Promise<string>;
  createTask(request: AnalysisRequest): Promise<AnalysisTask>;
  getTask(taskId: string): Promise<AnalysisTaskStatus>;
  getResult(taskId: string): Promise<AnalysisTaskResult>;
  getRunChapters(runId: string): Promise<RunChapter[]>;
  streamRun(runId: string, onEvent: (event: RunEvent) => void): Promise<void>;
  tasks: XhsTaskStore;
  kit: QuickCopyKit;
  sleep(ms: number): Promise<void>;
  now(): number;
}

/** What the run shows. */
export interface QuickSink {
  phase(phase: QuickPhase): void;
  progress(text: string): void;
  /** The live list: filled from the run, then again after each change made to it in place. */
  live(chapters: LiveChapter[]): void;
  quotes(quotes: PoolQuote[]): void;
  category(category: string): void;
  plans(plans: SeriesPlan[]): void;
  /** The copies so far; the newest is shown. */
  copies(copies: QuickCopy[]): void;
  /** Renders the first image of the shown copy. */
  render(): Promise<void>;
}

/** Ends a run with its message. */
export class QuickStop extends Error {}

/** The run was left (the studio closed): nothing more is shown. */
class Left extends Error {}

export interface QuickRunInput {
  book: { id: string; title: string };
  /** false once the studio is gone */
  alive(): boolean;
}

/** The run to its end; a stop throws `QuickStop` with the message to show. */
export async function runQuickStudio(input: QuickRunInput, deps: QuickDeps, sink: QuickSink): Promise<void> {
  const { book } = input;
  const kit = deps.kit;
  const check = () => {
    if (!input.alive()) throw new Left();
  };
  const retry = <T>(call: () => Promise<T>, attempts: number) => withRetry(call, attempts, deps.sleep);
  let live: LiveChapter[] = [];
  try {
    sink.phase("digesting");
    sink.progress(QUICK_MSG.reading);
    sink.live([]);
    sink.quotes([]);
    sink.plans([]);
    sink.copies([]);
    const text = await deps.loadText(book.id).catch(() => "");
    check();
    if (!text.trim()) throw new QuickStop(QUICK_MSG.noText);

    sink.progress(QUICK_MSG.classifying);
    const category = (await kit.classifyBook(book.title, text)) || "general";
    check();
    sink.category(category);

    let task: { taskId: string; runId: string } | null = null;
    let resumed = false;
    const stored = deps.tasks.get(book.id);
    if (stored) {
      sink.progress(QUICK_MSG.resuming);
      const s = await retry(() => deps.getTask(stored), 2).catch(() => null);
      check();
      if (s && (s.status === "running" || s.status === "done")) {
        task = { taskId: stored, runId: s.runId };
        resumed = true;
      } else deps.tasks.forget(book.id);
    }
    if (!task) {
      sink.progress(QUICK_MSG.creating(kit.categoryLabel(category)));
      const created = await deps.createTask({ bookId: book.id, title: book.title, text, category });
      check();
      deps.tasks.set(book.id, created.taskId);
      task = created;
    }

    if (task.runId) {
      const runId = task.runId;
      try {
        live = liveFromRun(await deps.getRunChapters(runId));
        sink.live(live);
      } catch {
        // the polling alone decides the outcome
      }
      check();
      void deps.streamRun(runId, (e) => input.alive() && applyRunEvent(live, e) && sink.live(live)).catch(() => {});
    }

    const chapters = await pollTask(task.taskId, resumed);
    sink.progress(QUICK_MSG.done(chapters.length));

    sink.phase("quoting");
    const quotes = kit.pickQuotes(chapters, 9);
    sink.quotes(quotes);
    if (quotes.length === 0) throw new QuickStop(QUICK_MSG.noQuotes);

    sink.phase("copying");
    await writeCopies(chapters, quotes, category);
  } catch (e) {
    if (e instanceof Left) return;
    throw e;
  }

  async function pollTask(taskId: string, resumed: boolean): Promise<QuickChapter[]> {
    const started = deps.now();
    let first = resumed;
    for (;;) {
      if (!first) await deps.sleep(QUICK_TIMING.pollMs);
      first = false;
      check();
      let s: AnalysisTaskStatus;
      try {
        s = await retry(() => deps.getTask(taskId), 4);
      } catch {
        check();
        throw new QuickStop(QUICK_MSG.disconnected);
      }
      check();
      const elapsed = deps.now() - started;
      sink.progress(digestProgress(s.done, s.total, liveDone(live), elapsed));
      if (s.status === "running") {
        if (elapsed > QUICK_TIMING.giveUpMs) throw new QuickStop(QUICK_MSG.tooLong);
        continue;
      }
      if (s.status === "failed") {
        deps.tasks.forget(book.id);
        throw new QuickStop(s.error || QUICK_MSG.failed);
      }
      if (s.status === "cancelled") {
        deps.tasks.forget(book.id);
        throw new QuickStop(QUICK_MSG.cancelled);
      }
      const result = await retry(() => deps.getResult(taskId), 4);
      check();
      deps.tasks.forget(book.id);
      return breakdownChapters(result.chapters);
    }
  }

  async function writeCopies(chapters: QuickChapter[], quotes: PoolQuote[], category: string): Promise<void> {
    const brief = kit.buildSeriesBrief(chapters);
    sink.progress(QUICK_MSG.planning);
    let plans: SeriesPlan[] = [];
    try {
      const reply = await deps.chat(kit.topicPlanSystem, kit.buildTopicPlanPrompt(book.title, category, quotes, brief), {
        maxTokens: 1400,
        temperature: 0.5,
      });
      plans = kit.parseTopicPlan(reply, quotes);
    } catch {
      plans = [];
    }
    check();
    if (plans.length === 0) {
      const reply = await deps.chat(kit.withXhsVoice(QUICK_SYSTEM.single), kit.buildQuickOneShotPrompt(book.title, quotes, brief), { maxTokens: 3000, temperature: 0.6 });
      check();
      sink.copies([kit.normalizeQuickCopy(kit.parseJsonReply(reply), book.title, quotes)]);
      sink.progress(QUICK_MSG.single);
      await sink.render();
      check();
      sink.phase("done");
      return;
    }
    sink.plans(plans);
    const copies: QuickCopy[] = [];
    for (let i = 0; i < plans.length; i++) {
      const plan = plans[i];
      sink.progress(QUICK_MSG.writing(i + 1, plans.length, plan.angle));
      let copy: QuickCopy;
      try {
        const reply = await deps.chat(kit.withXhsVoice(QUICK_SYSTEM.series), kit.buildQuickNotePrompt(book.title, plan, quotes, brief, category, i + 1, plans.length), {
          maxTokens: 2800,
          temperature: 0.7,
        });
        copy = kit.normalizeQuickCopy(kit.parseJsonReply(reply), book.title, quotes);
      } catch {
        copy = kit.fallbackQuickCopy(plan, book.title, quotes);
      }
      check();
      copies.push(copy);
      sink.copies([...copies]);
    }
    sink.progress(QUICK_MSG.series(plans.length));
    sink.phase("rendering");
    await sink.render();
    check();
    sink.phase("done");
  }
}
