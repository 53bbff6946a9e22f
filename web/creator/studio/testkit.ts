// Test kit: a studio's services in memory — a shelf, a cache, storage, a scripted cloud task and model, and
// small platform rows — so the workflow runs without the page or the network.
import { vi } from "vitest";
import type { AnalysisTaskStatus } from "../../ai/cloud";
import type { BookAnalysis, CurrentAnalysis } from "../../ai/cache";
import { blankTopic, sampleAnalysis } from "../../ai/cache/testkit";
import { MemoryStorage } from "../../store/testkit";
import { TOPIC_STRATEGIES } from "../bank";
import { autoFix, checkWechat, checkXiaohongshu, replacementsFor } from "../compliance";
import type { Copy, CreatorArticle, Platform, Topic } from "./types";
import type { StudioBook, StudioServices } from "./services";

export const book = (id: string, title = `书${id}`): StudioBook => ({ id, title, author: "作者", format: "txt", pageCount: 0, sourceRef: id, cover: null });

const row = (id: Platform["id"], name: string, format: Platform["format"], titleMax: number, card: boolean): Platform => ({
  id,
  name,
  iconName: "book",
  accent: "#000",
  format,
  titleMax,
  bodyMax: 1000,
  hint: name,
  card,
  defaultTags: ["读书"],
  buildCopyPrompt: (r) => `写《${r.bookTitle}》：${r.topic.title}（${r.index}/${r.total}）`,
  normalize: (reply, _title, pool) => {
    const o = (reply ?? {}) as Partial<Copy>;
    return { title: titleMax ? String(o.title ?? "") : "", body: String(o.body ?? ""), tags: ["读书"], quotes: pool.map((q) => q.text) };
  },
});

export const PLATFORM_ROWS = [row("xiaohongshu", "小红书", "note", 20, true), row("wechat", "公众号", "article", 30, false), row("weibo", "微博", "micro", 0, true), row("douyin", "抖音", "script", 20, true), row("douban", "豆瓣", "micro", 0, false)];

export const topic = (id: string, type: Topic["type"], platform: Topic["platform"] = "xhs", title = `选题${id}`): Topic => blankTopic(id, type, platform, title);

export function analysisWith(bookId: string, items: Topic[], over: Partial<BookAnalysis> = {}): BookAnalysis {
  const a = sampleAnalysis(bookId, { v: 2, ...over }, { topics: 0 });
  return { ...a, pool: { items, rich: items.length >= 8, counts: a.pool.counts }, ...over };
}

export interface FakeStudio {
  services: StudioServices;
  storage: MemoryStorage;
  cache: Map<string, BookAnalysis>;
  articles: Map<string, CreatorArticle>;
  scheduled: unknown[];
  /** The statuses the task query answers, one per call; the last one repeats. */
  statuses: (AnalysisTaskStatus | Error)[];
  chat: ReturnType<typeof vi.fn>;
  created: unknown[];
  clock: { now: number };
  setWorkspace(patch: Partial<{ platform: string; batchReq: number; editArticleId: string }>): void;
}

export function fakeStudio(books: StudioBook[], over: Partial<StudioServices> = {}): FakeStudio {
  const storage = new MemoryStorage();
  const cache = new Map<string, BookAnalysis>();
  const articles = new Map<string, CreatorArticle>();
  const scheduled: unknown[] = [];
  const created: unknown[] = [];
  const clock = { now: Date.UTC(2026, 11, 14, 2) };
  const statuses: (AnalysisTaskStatus | Error)[] = [{ status: "done", done: 2, total: 2, runId: "run_1" }];
  let current: CurrentAnalysis | null = null;
  const listeners = new Set<(a: CurrentAnalysis | null) => void>();
  const publish = (a: CurrentAnalysis | null) => {
    current = a;
    for (const l of listeners) l(a);
    return a;
  };
  const chat = vi.fn(async (system: string, _user: string) => '{"title":"模型标题","body":"我以前也这样。"}');
  let polls = 0;
  let workspace = { platform: "xiaohongshu", batchReq: 0, editArticleId: "" };
  const wsListeners = new Set<() => void>();
  const services: StudioServices = {
    listBooks: () => books,
    loadBookText: async (b) => ({ full: { text: `《${b.title}》正文\n\n第二章`, truncated: false, chapters: [] } as never, reason: "ok", pages: 0 }),
    cloudChat: chat as unknown as StudioServices["cloudChat"],
    createAnalysisTask: async (r) => {
      created.push(r);
      return { taskId: `task_${created.length}`, runId: `run_${created.length}`, total: 2 };
    },
    getAnalysisTask: async () => {
      const s = statuses[Math.min(polls++, statuses.length - 1)];
      if (s instanceof Error) throw s;
      return s;
    },
    getAnalysisTaskResult: async () => ({ chapters: [{ idx: 0, title: "开端", content: "## 原句摘录\n- 一句" }, { idx: 1, title: "", content: "" }] }),
    getRunChapters: async () => [],
    streamAnalysisRun: async () => undefined,
    getBookAnalysis: (id) => cache.get(id) ?? null,
    setCurrentAnalysis: ({ source, ...a }) => {
      cache.set(a.bookId, { ...a, v: 2 });
      return publish({ ...a, source, persisted: true })!;
    },
    showCachedAnalysis: (a) => publish({ ...a, source: "cache", persisted: true })!,
    clearCurrentAnalysis: () => void publish(null),
    getCurrentAnalysis: () => current,
    onAnalysisChanged: (l) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
    isAnalysisFresh: (a) => clock.now - Number(a.at) < 30 * 86_400_000,
    isAnalysisCurrentVersion: (a) => a.v === 2,
    pushAnalysisToCloud: async () => false,
    platforms: PLATFORM_ROWS,
    getPlatform: (id) => PLATFORM_ROWS.find((p) => p.id === id) ?? PLATFORM_ROWS[0],
    parseJsonReply: (t) => {
      try {
        return JSON.parse(t.slice(t.indexOf("{"), t.lastIndexOf("}") + 1));
      } catch {
        return null;
      }
    },
    withBrandTag: (tags) => (tags.includes("QUILLMAR读书笔记") ? tags : [...tags, "QUILLMAR读书笔记"]),
    withXhsVoice: (s) => `【文风】${s}`,
    xhsTopicVoice: "【文风 选题专用】",
    categoryLabel: (id) => ({ general: "通用", psychology: "心理" })[id] ?? "通用",
    classifyBook: async () => "general",
    pickQuotes: (chapters) => chapters.map((c, i) => ({ text: `第${i + 1}章的一句话很长很长`, chapter: c.title, chapterNo: i + 1, verbatim: true })),
    buildSeriesBrief: (chapters) => chapters.map((c) => c.title).join("；"),
    normalizeAssets: () => null,
    buildAssets: () => sampleAnalysis("x").assets,
    extractDoubts: () => ["值得怀疑的一点"],
    buildTopicPool: () => ({ items: ["t1", "t2", "t3", "t4", "t5", "t6"].map((id) => topic(id, "金句共鸣")), rich: false, counts: sampleAnalysis("x").pool.counts }),
    topicDisplayTitle: (t) => t.title,
    topicToBrief: (t) => ({ angle: t.type, title: t.title, concept: t.concept, quote: t.quote, method: t.method, forWhom: t.forWhom }),
    retitleTopics: async () => null,
    fitTitle: (text, limit) => (limit > 0 ? text.slice(0, limit) : ""),
    isCritique: (body) => body.includes("隐含前提"),
    strategies: TOPIC_STRATEGIES,
    creatorStyle: () => "风格块",
    checkXiaohongshu: (text) => checkXiaohongshu(text),
    checkWechat: (text) => checkWechat(text),
    autoFix,
    replacementsFor,
    schedulePost: (e) => scheduled.push(e),
    plannedCount: () => scheduled.length,
    getArticle: (id) => articles.get(id) ?? null,
    upsertArticle: (a) => void articles.set(a.id, a),
    articleCount: () => articles.size,
    workspace: {
      get: () => workspace,
      subscribe: (l) => {
        wsListeners.add(l);
        return () => wsListeners.delete(l);
      },
      setPlatform: (platform) => {
        workspace = { ...workspace, platform };
      },
      clearEditArticle: () => {
        workspace = { ...workspace, editArticleId: "" };
      },
    },
    render: {} as StudioServices["render"],
    downloadFile: vi.fn(async () => undefined),
    writeClipboard: vi.fn(async () => undefined),
    now: () => clock.now,
    sleep: async (ms) => {
      clock.now += ms;
    },
    storage,
    ...over,
  };
  const setWorkspace = (patch: Partial<typeof workspace>) => {
    workspace = { ...workspace, ...patch };
    for (const l of wsListeners) l();
  };
  return { services, storage, cache, articles, scheduled, statuses, chat, created, clock, setWorkspace };
}
