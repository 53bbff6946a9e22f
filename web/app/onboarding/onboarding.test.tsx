// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { Onboarding } from "./Onboarding";

const guide = () => screen.queryByRole("dialog", { name: "首次启动引导" });
const title = () => guide()?.querySelector(".onboard-title")?.textContent;
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const buttons = () => [...guide()!.querySelectorAll("button")].map((b) => b.textContent);
const onDot = () => [...guide()!.querySelectorAll(".onboard-dot")].findIndex((d) => d.classList.contains("on"));

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("the first-start guide", () => {
  it("walks through four cards with dots, back and forward, and closes on the last button", () => {
    render(<Onboarding />);
    expect([title(), onDot(), buttons()]).toEqual(["欢迎使用 Quillmar", 0, ["跳过", "下一步"]]);
    click("下一步");
    expect([title(), onDot(), buttons()]).toEqual(["① 拖入或点选导入书籍", 1, ["上一步", "跳过", "下一步"]]);
    expect(guide()!.textContent).toContain('或点"导入书籍"选择。');
    click("上一步");
    expect(title()).toBe("欢迎使用 Quillmar");
    click("下一步");
    click("下一步");
    expect(guide()!.querySelectorAll(".onboard-body p")).toHaveLength(4);
    click("下一步");
    expect([title(), onDot(), buttons()]).toEqual(["③ 划线 · 笔记 · 书签 · 搜索", 3, ["上一步", "跳过", "开始阅读"]]);
    const lines = [...guide()!.querySelectorAll(".onboard-body p")].map((p) => p.textContent);
    expect(lines[4]).toBe("· ? 键 → 随时打开快捷键速查");
    expect(guide()!.querySelector(".onboard-body code")?.textContent).toBe("?");
    expect(localStorage.getItem("qm.onboarding.v1")).toBeNull();
    click("开始阅读");
    expect(guide()).toBeNull();
    expect(localStorage.getItem("qm.onboarding.v1")).toBe("done");
  });

  it("closes for good with 跳过 on the second card", () => {
    render(<Onboarding />);
    click("下一步");
    click("跳过");
    expect(guide()).toBeNull();
    cleanup();
    render(<Onboarding />);
    expect(guide()).toBeNull();
  });

  it.each([
    ["nothing stored", null, true],
    ["another value", "yes", true],
    ["done", "done", false],
  ])("with %s it shows: %s", (_what, stored, shown) => {
    if (stored !== null) localStorage.setItem("qm.onboarding.v1", stored);
    render(<Onboarding />);
    expect(guide() !== null).toBe(shown);
  });

  it("starts again from the first card when left open and mounted anew", () => {
    render(<Onboarding />);
    click("下一步");
    cleanup();
    render(<Onboarding />);
    expect(title()).toBe("欢迎使用 Quillmar");
  });
});
