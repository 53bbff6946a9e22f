import { describe, expect, it } from "vitest";
import { liveFromRun, type LiveChapter } from "../live";
import { liveProgress } from "./live";

const list = (): LiveChapter[] =>
  liveFromRun([
    { idx: 0, title: "开端", status: "done", content: "写好的" },
    { idx: 1, title: "", status: "running", content: "不显示" },
    { idx: 2, title: "结尾", status: "pending", content: "" },
  ]);

describe("the live progress", () => {
  it.each([
    [0, 50, "", "结果随拆随出，可随时关掉面板"],
    [60_000, 50, "预计还需约 2 分钟", "结果随拆随出，可随时关掉面板"],
    [4 * 60_000, 50, "预计还需约 8 分钟", "已 4 分钟，任务在云端继续；可关掉面板，回来自动接上"],
  ])("after %s ms: %s %% done, %j, %j", (elapsed, percent, eta, sub) => {
    expect(liveProgress(list(), elapsed)).toMatchObject({ done: 1, total: 3, percent, eta, sub, head: "正在拆解 · 1 / 3 章" });
  });
});
