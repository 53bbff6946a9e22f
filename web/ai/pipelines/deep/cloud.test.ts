// The cloud deep analysis against the loopback fake: upload, the run's events, a phone's polled task.
import { describe, expect, it, vi } from "vitest";
import type { ChapterText } from "../../../formats";
import { cloudAnalyze } from "../../cloud";
import { sse, useFakeCloud } from "../../cloud/testKit";
import { cloudDeepAnalysis, uploadText } from "./cloud";
import { runDeepAnalysis } from "./index";
import { DEEP_LIMITS } from "./types";

const kit = useFakeCloud();
const chapter = (title: string, text: string): ChapterText => ({ title, level: 1, blockIdx: 0, text });
const BOOK = { text: "", truncated: false, titleForDisplay: "原则", chapters: [chapter("生活原则", "拥抱现实。"), chapter("", "痛苦加反思等于进步。"), chapter("工作原则", "创意择优。")] };

function track<T>(start: (p: (l: string, d: number, t: number) => void, d: (s: string) => void) => Promise<T>) {
  const reports: string[] = [];
  const deltas: string[] = [];
  return { reports, deltas, done: start((l, d, t) => reports.push(`${l} ${d}/${t}`), (s) => deltas.push(s)) };
}

describe("cloud deep analysis", () => {
  it("uploads the chapters, follows the run and reads its chapters as the report", async () => {
    const { reports, deltas, done } = track((p, d) => runDeepAnalysis(BOOK, "strategy", p, d));
    const a = await done;
    const upload = "生活原则\n拥抱现实。\n\n痛苦加反思等于进步。\n\n工作原则\n创意择优。";
    expect(kit.cloud.requests[0]).toMatchObject({ path: "/api/ai/analyze", body: { bookId: `原则:${upload.length}`, title: "原则", text: upload, category: "business", style: "" } });
    expect(reports.slice(0, 3)).toEqual(["正在连接云端… 1/100", "云端已接单（共 3 章） 2/100", "正在通读全书 0/3"]);
    expect(reports).toContain("第 2 章完成 2/3");
    expect(reports).toContain("已拆解 3/3 章 3/3");
    expect(reports.at(-1)).toBe("云端拆解完成 3/3");
    const run = [...kit.cloud.ai.runs.values()][0];
    expect(deltas.join("")).toBe(run.chapters[0].content);
    // the fake writes one "## title" section per chapter; they take the expert's titles by position
    expect(a).toMatchObject({ engine: "strategy", sections: [{ title: "元问题重构" }, { title: "逻辑推演" }, { title: "假设与边界" }] });
  });

  it("joins a run under way; chapter 3's text arriving first still comes after chapter 1's; chapter errors do not fail it", async () => {
    const request = { bookId: "原则:" + uploadText(BOOK).length, title: "原则", text: uploadText(BOOK), category: "tech", style: "" };
    const { runId } = await cloudAnalyze(request);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    kit.cloud.ai.scriptNext(`/api/ai/runs/${runId}/stream`, {
      pieces: [
        sse({ type: "partial", chapterIdx: 2, content: "## 三\n丙" }, 1),
        sse({ type: "error", message: "第二章超时" }, 2),
        sse({ type: "partial", content: "## 一\n甲" }, 3),
        sse({ type: "done" }, 4),
      ],
    });
    const { reports, done } = track((p) => cloudDeepAnalysis(BOOK, "principle", p));
    const a = await done;
    expect(reports[1]).toBe("发现同一本书的进行中任务，正在接上… 2/100");
    expect(a.sections.map((s) => s.content)).toEqual(["甲", "丙"]);
    expect(console.warn).toHaveBeenCalledWith("[云端拆解] 部分章节失败：", ["第二章超时"]);
  });

  it.each([
    ["only errors: the first error", [sse({ type: "error", message: "额度不足" }), sse({ type: "error", message: "其他" }), sse({ type: "done" })], "额度不足"],
    ["nothing at all", [sse({ type: "done" })], "云端没有返回内容，请稍后重试"],
  ])("a blank result fails with %s", async (_name, pieces, message) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const book = { ...BOOK, titleForDisplay: "空书" + message };
    const { runId } = await cloudAnalyze({ bookId: `${book.titleForDisplay}:${uploadText(book).length}`, title: book.titleForDisplay, text: uploadText(book), style: "" });
    kit.cloud.ai.scriptNext(`/api/ai/runs/${runId}/stream`, { pieces });
    await expect(cloudDeepAnalysis(book, "prism")).rejects.toThrow(message);
  });

  it("a book without text fails before any request; a book without chapters uploads its text under its title", async () => {
    await expect(cloudDeepAnalysis({ ...BOOK, chapters: [chapter("", "  "), chapter("", "")] }, "literary")).rejects.toThrow(
      "这本书还没提取到正文（可能在提取中，或是无文字层的扫描版 PDF），请稍后重试",
    );
    expect(kit.cloud.requests).toEqual([]);
    await cloudDeepAnalysis({ text: "整本书。", truncated: false, chapters: [], titleForDisplay: "短书" }, "literary");
    expect(kit.cloud.requests[0].body).toMatchObject({ bookId: "短书", text: "整本书。", category: "general" });
  });

  it("on a phone it follows the breakdown as a polled task with the task's progress lines", async () => {
    const win = window as unknown as Record<string, unknown>;
    win.matchMedia = (q: string) => ({ matches: q === "(hover: none)" });
    win.innerWidth = 390;
    const saved = DEEP_LIMITS.taskIntervalMs;
    DEEP_LIMITS.taskIntervalMs = 5;
    try {
      const { reports, done } = track((p) => cloudDeepAnalysis(BOOK, "literary", p));
      const a = await done;
      expect(kit.cloud.requests.map((r) => r.path).slice(0, 2)).toEqual(["/api/ai/tasks", expect.stringMatching(/^\/api\/ai\/tasks\/task_\d+$/)]);
      expect(reports).toEqual([
        "正在连接云端… 1/100",
        "任务已创建，正在排队… 0/3",
        "正在拆解第 2 / 3 章 1/3",
        "正在拆解第 3 / 3 章 2/3",
        "拆解完成 3/3",
      ]);
      expect(a.sections.length).toBe(3);
    } finally {
      DEEP_LIMITS.taskIntervalMs = saved;
    }
  });
});
