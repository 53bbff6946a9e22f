import { describe, expect, it } from "vitest";
import type { RunEvent } from "../../ai/cloud";
import { applyRunEvent, liveFromRun, liveProgress, type LiveChapter } from "./live";

const list = (): LiveChapter[] =>
  liveFromRun([
    { idx: 0, title: "开端", status: "done", content: "写好的" },
    { idx: 1, title: "", status: "running", content: "不显示" },
    { idx: 2, title: "结尾", status: "pending", content: "" },
  ]);

describe("the live chapter list", () => {
  it("takes the run's chapters, text only for finished ones", () => {
    expect(list()).toEqual([
      { idx: 0, title: "开端", status: "done", text: "写好的" },
      { idx: 1, title: "第 2 章", status: "running", text: "" },
      { idx: 2, title: "结尾", status: "pending", text: "" },
    ]);
  });

  it.each<[string, RunEvent, Partial<LiveChapter>[] | null]>([
    ["a piece of a pending chapter starts it", { type: "partial", chapterIdx: 2, content: "半句" }, [{}, {}, { status: "running", text: "半句" }]],
    ["a piece of a finished chapter is ignored", { type: "partial", chapterIdx: 0, content: "多余" }, null],
    ["chapter_done finishes it", { type: "chapter_done", chapterIdx: 1 }, [{}, { status: "done" }, {}]],
    ["thinking without a chapter leaves the running one running", { type: "stage", stage: "thinking", note: "" }, [{}, { status: "running" }, {}]],
    ["thinking of a chapter starts it", { type: "stage", stage: "thinking", note: "", chapterIdx: 2 }, [{}, {}, { status: "running" }]],
    ["writing stages change nothing", { type: "stage", stage: "writing", note: "", chapterIdx: 2 }, null],
  ])("%s", (_, event, want) => {
    const l = list();
    const before = JSON.parse(JSON.stringify(l));
    const changed = applyRunEvent(l, event);
    if (want === null) {
      expect(l).toEqual(before);
      expect(changed).toBe(false);
    } else expect(l).toEqual(before.map((c: LiveChapter, i: number) => ({ ...c, ...want[i] })));
  });

  it.each([
    [0, 50, "", "结果随拆随出，可随时关掉面板"],
    [60_000, 50, "预计还需约 2 分钟", "结果随拆随出，可随时关掉面板"],
    [4 * 60_000, 50, "预计还需约 8 分钟", "已 4 分钟，任务在云端继续；可关掉面板，回来自动接上"],
  ])("after %s ms: %s %% done, %j, %j", (elapsed, percent, eta, sub) => {
    expect(liveProgress(list(), elapsed)).toMatchObject({ done: 1, total: 3, percent, eta, sub, head: "正在拆解 · 1 / 3 章" });
  });
});
