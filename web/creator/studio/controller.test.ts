import { describe, expect, it, vi } from "vitest";
import { StudioController } from "./controller";
import { STUDIO_KEYS } from "./messages";
import { analysisWith, book, fakeStudio, topic } from "./testkit";

const B = book("b1", "原则");

function studio(over: Parameters<typeof fakeStudio>[1] = {}) {
  const f = fakeStudio([B, book("b2", "置身事内")], over);
  const c = new StudioController(f.services);
  return { f, c };
}

describe("the breakdown", () => {
  it("creates a task with the scope, keeps its id while it runs, and ends in review with five topics picked", async () => {
    const { f, c } = studio();
    f.storage.setItem(STUDIO_KEYS.scope, "5");
    let storedDuring = "";
    f.services.getAnalysisTask = async () => {
      storedDuring = f.storage.getItem(STUDIO_KEYS.task("b1")) ?? "";
      return { status: "done", done: 2, total: 2, runId: "run_1" };
    };
    c.mount();
    await c.runDigest(false);
    const st = c.get();
    expect(f.created).toMatchObject([{ bookId: "b1", title: "原则", category: "general", rebuild: false, maxChapters: 5 }]);
    expect(storedDuring).toBe("task_1");
    expect(f.storage.getItem(STUDIO_KEYS.task("b1"))).toBeNull();
    expect(st.phase).toBe("review");
    expect(st.selected).toEqual(["t1", "t2", "t3", "t4", "t5"]);
    expect(st.chapters.map((ch) => ch.title)).toEqual(["开端", "第 2 章"]);
    expect(st.note).toBe("拆解完成 · 本地解析（2 章）");
    expect(f.cache.get("b1")?.doubts).toEqual(["值得怀疑的一点"]);
  });

  it.each([
    ["a failed stored task is forgotten and a new one is made", { status: "failed", done: 0, total: 2, runId: "r" }, 1],
    ["a running stored task is resumed", { status: "running", done: 1, total: 2, runId: "r" }, 0],
    ["a finished stored task is resumed", { status: "done", done: 2, total: 2, runId: "r" }, 0],
  ] as const)("%s", async (_, first, made) => {
    const { f, c } = studio();
    f.storage.setItem(STUDIO_KEYS.task("b1"), "old");
    f.statuses.splice(0, 1, first, { status: "done", done: 2, total: 2, runId: "r" });
    c.mount();
    expect(c.get().hasTask).toBe(true);
    await c.runDigest(false);
    expect(f.created).toHaveLength(made);
    expect(c.get().phase).toBe("review");
  });

  it("four failed polls end with the disconnect message, keep the task, and the next start resumes it", async () => {
    const { f, c } = studio();
    const down = new Error("网络不通");
    f.statuses.splice(0, 1, down, down, down, down);
    c.mount();
    await c.runDigest(false);
    expect(c.get()).toMatchObject({ phase: "idle", hasTask: true, error: "与云端断连（连续多次查询失败），任务仍在云端继续；稍后回来点「继续上次拆解」即可" });
    f.statuses.push({ status: "done", done: 2, total: 2, runId: "run_1" });
    await c.runDigest(false);
    expect(f.created).toHaveLength(1);
    expect(c.get().phase).toBe("review");
  });

  it.each([
    ["failed with its error", { status: "failed", done: 0, total: 2, runId: "r", error: "模型超时" }, "模型超时", false],
    ["failed without one", { status: "failed", done: 0, total: 2, runId: "r" }, "拆解失败", false],
    ["cancelled", { status: "cancelled", done: 0, total: 2, runId: "r" }, "已取消", false],
  ] as const)("a task %s ends the run and forgets the task", async (_, status, error, kept) => {
    const { f, c } = studio();
    f.statuses.splice(0, 1, status);
    c.mount();
    await c.runDigest(false);
    expect(c.get()).toMatchObject({ phase: "idle", error, hasTask: kept });
  });

  it("a run still going after 45 minutes stops with the task kept", async () => {
    const { f, c } = studio();
    f.statuses.splice(0, 1, { status: "running", done: 1, total: 2, runId: "r" });
    c.mount();
    await c.runDigest(false);
    expect(c.get()).toMatchObject({ phase: "idle", hasTask: true, error: "拆解超过 45 分钟仍未完成，任务已保存在本机，稍后回来可继续" });
  });

  it.each([
    ["scanned", "扫描版 PDF：整页都是图片，没有文字层"],
    ["encrypted", "这个 PDF 有密码保护，打不开"],
    ["partial", "文字识别只完成了前面几页（上次中断）"],
    ["missing", "找不到原文件（可能被移动、改名或删除）"],
    ["empty", "没能提取到正文（空文件或格式不支持）"],
  ])("a %s book never reaches the cloud", async (reason, error) => {
    const { f, c } = studio({ loadBookText: async () => ({ full: null, reason: reason as never, pages: 120 }) });
    c.mount();
    await c.runDigest(false);
    expect(c.get()).toMatchObject({ phase: "idle", error, textIssue: { reason, pages: 120 } });
    expect(f.chat).not.toHaveBeenCalled();
    expect(f.created).toHaveLength(0);
  });

  it.each([
    [null, 12],
    ["0", 12],
    ["abc", 12],
    ["30", 30],
  ])("scope %s gives %s chapters", async (stored, max) => {
    const { f, c } = studio();
    if (stored !== null) f.storage.setItem(STUDIO_KEYS.scope, stored);
    c.mount();
    await c.runDigest(false);
    expect(f.created).toMatchObject([{ maxChapters: max }]);
  });

  it("the classifier's category goes to the task and its label to the note", async () => {
    const f = fakeStudio([B], { classifyBook: async () => "psychology" });
    const reports: string[] = [];
    const c = new StudioController(f.services, { onReport: (message) => void reports.push(message) });
    c.mount();
    await c.runDigest(false);
    expect(c.get()).toMatchObject({ phase: "review", category: "psychology", error: "" });
    expect(f.created).toMatchObject([{ category: "psychology" }]);
    expect(reports).toContain("已判定类型：心理，正在创建拆解任务…");
  });
});

describe("restoring a book", () => {
  it("fits each restored copy's title, and its edited title, to its topic within the platform's limit", () => {
    const { f, c } = studio();
    const long = "一个非常非常长的选题标题超过二十个字符的那一种写法";
    f.cache.set("b1", analysisWith("b1", [topic("t1", "金句共鸣", "xhs", long)], { at: f.clock.now }));
    f.storage.setItem(
      STUDIO_KEYS.copies("b1"),
      JSON.stringify({
        copiesByPlatform: { xiaohongshu: [{ title: "旧标题", body: "正文", tags: ["读书"], quotes: [] }] },
        edits: { "xiaohongshu:0": { title: "改过的", body: "改过的正文", tags: [] } },
        copyTopics: { xiaohongshu: ["金句共鸣"] },
        copyTopicIds: { xiaohongshu: ["t1"] },
        at: 1,
      }),
    );
    c.mount("b1");
    const st = c.get();
    expect(st.copies.xiaohongshu[0].title).toBe(long.slice(0, 20));
    expect(st.edits["xiaohongshu:0"]).toEqual({ title: long.slice(0, 20), body: "改过的正文", tags: ["QUILLMAR读书笔记"] });
    expect(st.note).toBe("已载入《书 b1》的拆解结果（本机缓存），上次的文案也已恢复");
    expect(st.phase).toBe("review");
  });

  it.each([
    ["an old record", { v: 1 }, "已载入《书 b1》旧拆解结果，但章节切分逻辑已升级（旧版可能只切出 1 章）；建议点素材栏右上「重拆」重跑一次"],
    ["a stale record", { at: 0 }, "已载入《书 b1》的拆解结果（缓存已超 30 天，建议重拆）"],
  ])("%s gets its note", (_, over, note) => {
    const { f, c } = studio();
    f.cache.set("b1", analysisWith("b1", [topic("t1", "金句共鸣")], { at: f.clock.now, ...over }));
    c.mount("b1");
    expect(c.get().note).toBe(note);
  });

  it("changing to a book without a cached analysis leaves the studio idle and empty", () => {
    const { f, c } = studio();
    f.cache.set("b1", analysisWith("b1", [topic("t1", "金句共鸣")], { at: f.clock.now }));
    c.mount("b1");
    c.selectBook("b2");
    expect(c.get()).toMatchObject({ phase: "idle", analysis: null, selected: [], copies: {}, note: "" });
  });
});

describe("the copies snapshot", () => {
  it("is written 600 ms after the last change; an edit closer to closing is not", () => {
    vi.useFakeTimers();
    const { f, c } = studio();
    f.cache.set("b1", analysisWith("b1", [topic("t1", "金句共鸣")], { at: f.clock.now }));
    c.mount("b1");
    c.set({ copies: { xiaohongshu: [{ title: "T", body: "B", tags: [], quotes: [] }] } });
    vi.advanceTimersByTime(599);
    expect(f.storage.getItem(STUDIO_KEYS.copies("b1"))).toBeNull();
    vi.advanceTimersByTime(1);
    expect(JSON.parse(f.storage.getItem(STUDIO_KEYS.copies("b1"))!).copiesByPlatform.xiaohongshu[0].body).toBe("B");
    c.editShown({ body: "改" });
    c.unmount();
    vi.advanceTimersByTime(1000);
    expect(JSON.parse(f.storage.getItem(STUDIO_KEYS.copies("b1"))!).edits).toEqual({});
    vi.useRealTimers();
  });

  it.each([
    ["over 120 KB", "长".repeat(130_000), Infinity],
    ["refused by a full storage", "正文", 10],
  ])("a snapshot %s is skipped without a failure", (_, body, quota) => {
    vi.useFakeTimers();
    const { f, c } = studio({});
    (f.storage as { quota: number }).quota = quota;
    c.mount("b1");
    expect(() => {
      c.set({ copies: { xiaohongshu: [{ title: "T", body, tags: [], quotes: [] }] } });
      vi.advanceTimersByTime(600);
    }).not.toThrow();
    expect(f.storage.getItem(STUDIO_KEYS.copies("b1"))).toBeNull();
    vi.useRealTimers();
  });
});
