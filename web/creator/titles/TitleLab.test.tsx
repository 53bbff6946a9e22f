// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { TitleLab } from "./TitleLab";

afterEach(cleanup);

const open = (quotes: string[] = []) => {
  const used: string[] = [];
  render(<TitleLab platform="xiaohongshu" bookTitle="原则" quotes={quotes} onUse={(t) => used.push(t)} />);
  fireEvent.click(screen.getByText("打开标题实验室（公式库 + 选题角度）"));
  return used;
};
const candidates = () => [...document.querySelectorAll(".tl-cand-title")].map((e) => e.textContent);

describe("TitleLab", () => {
  it("lists the first eight distinct titles of the selected formulas, and none once cleared", () => {
    open();
    expect(candidates()).toEqual([
      "《原则》里的 3 个可复用方法",
      "读《原则》，划了这 3 句",
      "读不下去？这本书给了答案",
      "想读书的人的书单：从《原则》开始",
      "读完《原则》，我推翻了原来的看法",
      "为什么想读书的人都在读《原则》？",
      "这两本书，我更推荐《原则》",
      "「」—— 摘自《原则》",
    ]);
    fireEvent.click(screen.getByText("清空"));
    expect(candidates()).toEqual([]);
    fireEvent.click(screen.getByText("故事叙事"));
    expect(candidates()).toEqual(["《原则》里最让我沉默的一段"]);
    fireEvent.click(screen.getByText("全选"));
    expect(candidates()).toHaveLength(8);
  });

  it("fills from the inputs and shows each candidate's rating", () => {
    open(["a", "b", "c", "d", "e"]);
    fireEvent.change(screen.getByPlaceholderText("如：30 岁上班族"), { target: { value: "新手" } });
    expect(candidates()[0]).toBe("《原则》里的 5 个可复用方法");
    expect(candidates()[3]).toBe("新手的书单：从《原则》开始");
    const first = document.querySelector(".tl-candidate")!;
    expect(first.textContent).toContain("适用：方法类、工具类书籍（有可执行的做法）");
    expect(first.textContent).toContain("/20 字");
  });

  it("hands back a used formula title or topic angle and remembers it", () => {
    const used = open();
    fireEvent.click(screen.getAllByText("使用")[1]);
    fireEvent.click(screen.getByText("反方观点"));
    expect(used).toEqual(["读《原则》，划了这 3 句", "《原则》有个观点，我觉得不完全对"]);
    fireEvent.click(screen.getByText("收起标题实验室"));
    screen.getByText("已回填：《原则》有个观点，我觉得不完全对");
  });
});
