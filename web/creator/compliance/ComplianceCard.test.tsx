// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { BUILTIN_LEXICON } from "./lexicon";
import { AI_STATEMENT, ComplianceCard, type ComplianceReplace } from "./ComplianceCard";

afterEach(cleanup);

const card = (text: string, platform = "xiaohongshu", withReplace = true) => {
  const sent: ComplianceReplace[] = [];
  render(<ComplianceCard text={text} platform={platform} onReplace={withReplace ? (r) => sent.push(r) : undefined} />);
  return sent;
};

describe("ComplianceCard", () => {
  it("shows only its empty state for blank text", () => {
    card("  \n ");
    expect(screen.getByTestId("compliance-card").textContent).toBe("暂无内容可检查");
  });

  it("heads with the grade and score and lists the rules of the platform", () => {
    card("标题\n正文", "wechat");
    expect(screen.getByTitle("综合评分").textContent).toBe("A · 100");
    expect([...document.querySelectorAll(".cmp-rule-label")].map((e) => e.textContent)).toEqual(["标题长度", "正文字数", "AI 声明", "敏感行业", "违禁 / 敏感词", "极限 / 营销词"]);
    screen.getByText("未命中违规词，可发布（仍建议人工复读一遍）");
  });

  it("groups the words, most severe first, and sends one-range, every-occurrence and whole-text requests", () => {
    const text = "必读好书，必读！加微信，首家";
    const sent = card(text);
    screen.getByText("命中词 4 处 / 3 类");
    expect([...document.querySelectorAll(".cmp-chip")].map((e) => e.textContent)).toEqual(["加微信", "必读", "首家"]);
    screen.getByText("×2");
    screen.getByText("高风险 · 违禁/引流");
    fireEvent.click(screen.getByText("改「值得一读」"));
    fireEvent.click(screen.getByText("全部替换"));
    fireEvent.click(screen.getAllByText("删除")[0]);
    fireEvent.click(screen.getByText("一键改写 4 处"));
    expect(sent).toEqual([
      { word: "必读", index: 0, length: 2, text: "值得一读" },
      { word: "必读", all: true, text: "值得一读" },
      { word: "加微信", index: 8, length: 3, text: "" },
      { text: "", fullText: "值得一读好书，值得一读，较早" },
    ]);
  });

  it("counts words that need a manual rewrite and offers a plain delete for them", () => {
    card("首家独创");
    screen.getByText("一键改写 1 处（1 处需手动）");
    expect(screen.getAllByText("删除")).toHaveLength(1);
  });

  it("offers the AI statement when the text reads machine-written", () => {
    const sent = card("标题\n综上所述，不可否认。\n\n");
    fireEvent.click(screen.getByText("插入 AI 声明"));
    expect(sent).toEqual([{ text: "", fullText: `标题\n综上所述，不可否认。\n\n${AI_STATEMENT}` }]);
  });

  it("shows no rewrite buttons without onReplace", () => {
    card("必读，综上所述，不可否认", "xiaohongshu", false);
    expect(screen.queryByText(/改「|一键改写|插入 AI 声明|全部替换/)).toBeNull();
  });

  it("lists twelve groups and says how many more there are", () => {
    const words = BUILTIN_LEXICON.filter((e) => e.category === "玄学营销").slice(0, 15).map((e) => e.word);
    card(words.join("。"));
    expect(document.querySelectorAll(".cmp-word")).toHaveLength(12);
    screen.getByText(/^还有 \d+ 类未列出…$/);
  });

  it("toggles a highlight view with each word marked by severity", () => {
    card("必读，加微信");
    fireEvent.click(screen.getByText("查看高亮"));
    const marks = [...screen.getByTestId("cmp-highlight").querySelectorAll("mark")];
    expect(marks.map((m) => [m.textContent, m.className, m.title])).toEqual([
      ["必读", "cmp-mark cmp-sev-warn", "极限词：必读"],
      ["加微信", "cmp-mark cmp-sev-error", "违禁/引流：加微信"],
    ]);
    fireEvent.click(screen.getByText("隐藏高亮"));
    expect(screen.queryByTestId("cmp-highlight")).toBeNull();
  });

  it("checks with the entries it is given", () => {
    render(<ComplianceCard text="标题\n云端词" platform="wechat" entries={[...BUILTIN_LEXICON, { word: "云端词", category: "自定义", severity: "warn", suggest: [] }]} />);
    screen.getByText("建议改 · 自定义");
  });
});
