// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { BookTypePicker } from "./BookTypePicker";
import { getBookTag, setBookTag, useBookDomain } from "./bookTag";
import { domainPrompt, DOMAIN_PROMPTS } from "./prompts";
import { HARD_BANS } from "./rules";

afterEach(() => {
  cleanup();
  localStorage.clear();
});

const novel = { text: "主人公的童年与故乡", truncated: false, chapters: [], titleForDisplay: "长篇小说" };

describe("per-book domain choice", () => {
  it.each([
    ["missing", null, "auto"],
    ["a domain", "tech", "tech"],
    ["auto", "auto", "auto"],
    ["not a domain", "novel", "auto"],
  ])("a stored value %s reads as expected", (_n, stored, expected) => {
    if (stored !== null) localStorage.setItem("qm.bookTag.b1", stored);
    expect(getBookTag("b1")).toBe(expected);
  });

  it("unreadable storage reads as auto", () => {
    const broken = { getItem: () => { throw new Error("denied"); }, setItem: () => { throw new Error("denied"); } };
    expect(getBookTag("b1", broken)).toBe("auto");
    expect(() => setBookTag("b1", "tech", broken)).not.toThrow();
  });

  it("useBookDomain: the detected domain until a choice is made; the choice is stored and re-read per book", () => {
    localStorage.setItem("qm.bookTag.b2", "philosophy");
    const { result, rerender } = renderHook(({ id }) => useBookDomain(id, novel), { initialProps: { id: "b1" } });
    expect(result.current).toMatchObject({ cat: "literature", auto: "literature", tag: "auto" });
    act(() => result.current.setTag("tech"));
    expect(result.current).toMatchObject({ cat: "tech", auto: "literature", tag: "tech" });
    expect(localStorage.getItem("qm.bookTag.b1")).toBe("tech");
    rerender({ id: "b2" });
    expect(result.current).toMatchObject({ cat: "philosophy", tag: "philosophy" });
  });
});

describe("BookTypePicker", () => {
  it("full form: the auto chip, one chip per persona, and the hint when another domain is chosen", () => {
    const onChange = vi.fn();
    const { rerender } = render(<BookTypePicker tag="auto" auto="literature" onChange={onChange} />);
    const auto = screen.getByText("自动（资深书评人）");
    expect(auto.className).toBe("bt-chip on");
    expect(auto.getAttribute("title")).toBe("自动判定：文学 / 小说 / 传记");
    expect(screen.getByText("首席架构师").getAttribute("title")).toBe("首席架构师 · 结构化拆解 · 原理还原 · 费曼技巧");
    expect(document.querySelector(".bt-hint")).toBeNull();
    fireEvent.click(screen.getByText("思想学者"));
    expect(onChange).toHaveBeenLastCalledWith("philosophy");
    rerender(<BookTypePicker tag="philosophy" auto="literature" onChange={onChange} />);
    expect(screen.getByText("已手动指定（自动判定为「资深书评人」）")).toBeTruthy();
    rerender(<BookTypePicker tag="literature" auto="literature" onChange={onChange} />);
    expect(document.querySelector(".bt-hint")).toBeNull();
  });

  it("compact form: the select lists auto then each domain; the model of the domain in force follows", () => {
    const onChange = vi.fn();
    render(<BookTypePicker tag="auto" auto="tech" onChange={onChange} compact />);
    expect(screen.getByTitle("书籍类型决定用哪个专家人格读这本书").className).toBe("bt-compact");
    const options = [...document.querySelectorAll(".bt-select option")].map((o) => o.textContent);
    expect(options).toEqual(["自动（首席架构师）", "战略顾问 · 商业 / 经管 / 自我提升", "资深书评人 · 文学 / 小说 / 传记", "思想学者 · 哲学 / 社科 / 历史", "首席架构师 · 科技 / 编程 / 硬核科普"]);
    expect(document.querySelector(".bt-cur")!.textContent).toBe("结构化拆解 · 原理还原 · 费曼技巧");
    fireEvent.change(document.querySelector(".bt-select")!, { target: { value: "business" } });
    expect(onChange).toHaveBeenLastCalledWith("business");
  });
});

describe("prompt blocks", () => {
  it("every domain has its four prompt kinds, the mind map naming its four roots", () => {
    expect(domainPrompt("literature", "mindmap")).toContain("人物关系、核心冲突、故事高潮、象征意象");
    for (const kinds of Object.values(DOMAIN_PROMPTS)) expect(Object.keys(kinds).sort()).toEqual(["ask", "cards", "framework", "mindmap"]);
  });

  it("the hard bans are a heading and four rules", () => {
    const lines = HARD_BANS.split("\n");
    expect(lines[0]).toBe("⚠️ 硬性禁止（违反即视为失败）：");
    expect(lines.slice(1).every((l) => l.startsWith("- 禁止") || l.startsWith("- 如果"))).toBe(true);
    expect(lines).toHaveLength(5);
  });
});
