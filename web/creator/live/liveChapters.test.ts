import { afterEach, describe, expect, it, vi } from "vitest";
import type { RunEvent } from "../../ai/cloud";
import { applyRunEvent, liveDone, liveFromRun, liveRefresher, type LiveChapter } from "./liveChapters";

const list = (): LiveChapter[] =>
  liveFromRun([
    { idx: 1, title: "", status: "running", content: "不显示" },
    { idx: 0, title: "开端", status: "done", content: "写好的" },
    { idx: 2, title: "结尾", status: "pending", content: "" },
  ]);

describe("the live chapter list", () => {
  it("takes the run's chapters in order, naming untitled ones by number, text only for finished ones", () => {
    expect(list()).toEqual([
      { idx: 0, title: "开端", status: "done", text: "写好的" },
      { idx: 1, title: "第 2 章", status: "running", text: "" },
      { idx: 2, title: "结尾", status: "pending", text: "" },
    ]);
    expect(liveDone(list())).toBe(1);
  });

  it.each<[string, RunEvent, boolean, Partial<LiveChapter>[] | null]>([
    ["a piece of a pending chapter starts it", { type: "partial", chapterIdx: 2, content: "半句" }, false, [{}, {}, { status: "running", text: "半句" }]],
    ["pieces of a running chapter grow its text", { type: "partial", chapterIdx: 1, content: "续写" }, false, [{}, { status: "running", text: "续写" }, {}]],
    ["a piece of a finished chapter is ignored", { type: "partial", chapterIdx: 0, content: "多余" }, false, null],
    ["a piece of a chapter not on the list is ignored", { type: "partial", chapterIdx: 7, content: "多余" }, false, null],
    ["chapter_done finishes it", { type: "chapter_done", chapterIdx: 1 }, false, [{}, { status: "done" }, {}]],
    ["thinking without a chapter leaves the running one running", { type: "stage", stage: "thinking", note: "" }, true, [{}, { status: "running" }, {}]],
    ["thinking of a chapter starts it", { type: "stage", stage: "thinking", note: "", chapterIdx: 2 }, true, [{}, {}, { status: "running" }]],
    ["thinking of a finished chapter is ignored", { type: "stage", stage: "thinking", note: "", chapterIdx: 0 }, true, null],
    ["thinking is ignored unless followed", { type: "stage", stage: "thinking", note: "", chapterIdx: 2 }, false, null],
    ["writing stages change nothing", { type: "stage", stage: "writing", note: "", chapterIdx: 2 }, true, null],
    ["progress events change nothing", { type: "progress", current: 1, total: 2 } as RunEvent, true, null],
  ])("%s", (_, event, thinking, want) => {
    const l = list();
    const before = JSON.parse(JSON.stringify(l));
    const changed = applyRunEvent(l, event, thinking);
    expect(changed).toBe(want !== null);
    expect(l).toEqual(want === null ? before : before.map((c: LiveChapter, i: number) => ({ ...c, ...want[i] })));
  });
});

describe("liveRefresher", () => {
  afterEach(() => void vi.useRealTimers());

  it("shows a copy of the latest list once per interval, and nothing once cancelled", () => {
    vi.useFakeTimers();
    const shown: LiveChapter[][] = [];
    const r = liveRefresher((l) => shown.push(l), 220);
    const l = list();
    r.queue(l);
    applyRunEvent(l, { type: "partial", chapterIdx: 2, content: "半句" });
    r.queue(l);
    vi.advanceTimersByTime(220);
    expect(shown).toHaveLength(1);
    expect(shown[0]).not.toBe(l);
    expect(shown[0][2]).toMatchObject({ status: "running", text: "半句" });
    applyRunEvent(l, { type: "partial", chapterIdx: 2, content: "又一句" });
    expect(shown[0][2].text).toBe("半句");
    r.queue(l);
    r.cancel();
    vi.advanceTimersByTime(1000);
    expect(shown).toHaveLength(1);
  });
});
