import { describe, expect, it } from "vitest";
import { applyReport, barValue, capsuleText, IDLE_STATUS, isFailureText, marqueeText, startingStatus } from "./status";

describe("dock status line", () => {
  it.each([
    ["生成失败：模型超时", true],
    ["网络错误", true],
    ["解析异常", true],
    ["Request ERROR 500", true],
    ["upload Failed", true],
    ["脑图已就绪", false],
    ["正在通读第 3/10 段", false],
  ])("%s is a failure: %s", (text, failure) => {
    expect(isFailureText(text)).toBe(failure);
  });

  it.each([
    ["生成失败：超时", 40, { state: "done", error: "生成失败：超时" }],
    ["通读中", 40, { state: "busy", error: null }],
    ["完成", 100, { state: "done", error: null }],
    ["完成", 130, { state: "done", error: null }],
  ] as const)("a report %s at %d", (text, pct, want) => {
    expect(applyReport(text, pct)).toMatchObject(want);
  });

  const busy = (pct: number) => ({ ...applyReport("x", pct) });
  it.each([
    [{ status: busy(0), tab: "mind" as const, modelReady: true, justReady: true }, "思维导图 正在生成中... 进度 1%", "ring"],
    [{ status: busy(100.4), tab: "mind" as const, modelReady: true, justReady: false }, "思维导图 · 已就绪", "lit"],
    [{ status: busy(42.6), tab: "qa" as const, modelReady: false, justReady: false }, "问书 正在生成中... 进度 43%", "ring"],
    [{ status: { ...busy(150), state: "busy" as const }, tab: "qa" as const, modelReady: true, justReady: false }, "问书 正在生成中... 进度 99%", "ring"],
    [{ status: busy(30), tab: null, modelReady: true, justReady: false }, "请选择功能", "lit"],
    [{ status: IDLE_STATUS, tab: "library" as const, modelReady: true, justReady: true }, "已就绪", "lit"],
    [{ status: IDLE_STATUS, tab: "library" as const, modelReady: true, justReady: false }, "知识库 · 已就绪", "lit"],
    [{ status: IDLE_STATUS, tab: null, modelReady: true, justReady: false }, "请选择功能", "lit"],
    [{ status: IDLE_STATUS, tab: "mind" as const, modelReady: false, justReady: false }, "登录账号即可拆书", "dot"],
  ])("capsule %#: %s", (input, text, mark) => {
    expect(capsuleText(input)).toEqual({ text, mark });
  });

  it.each([
    [startingStatus("mind"), "mind", "思维导图 正在生成 1%", 3],
    [busy(57), "analysis", "深度分析 正在生成 57%", 57],
    [{ ...busy(100), state: "busy" as const }, null, "AI 正在生成 99%", 99],
    [applyReport("生成失败：模型超时", 100), "mind", "思维导图 没跑通 · 点击查看", 100],
    [applyReport("脑图已就绪", 100), "mind", "思维导图 已完成 · 点击查看", 100],
    [IDLE_STATUS, "mind", "AI 拆解 · 点击展开", 100],
  ] as const)("marquee %#", (status, tab, text, fill) => {
    expect(marqueeText(status, tab)).toEqual({ text, fill });
  });

  it("the bar keeps 0..100", () => {
    expect([barValue(-5), barValue(42.4), barValue(140), barValue(NaN)]).toEqual([0, 42, 100, 0]);
  });
});
