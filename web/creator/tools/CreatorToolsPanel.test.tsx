// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

const shelf = vi.hoisted(() => ({ books: [] as { id: string; title: string }[] }));
vi.mock("../../store", () => ({ repo: { listBooks: () => shelf.books } }));

import { CreatorToolsPanel } from "./CreatorToolsPanel";

afterEach(cleanup);

function mount(bookId?: string) {
  const p = { onClose: vi.fn(), onOpenExport: vi.fn(), onBatch: vi.fn(), onOpenStudio: vi.fn() };
  render(<CreatorToolsPanel bookId={bookId} {...p} />);
  return p;
}

describe("creator tools panel", () => {
  it("with no books, says so and disables every flow and tool", () => {
    shelf.books = [];
    const p = mount();
    expect(screen.getByText("书架还没有书，先去导入")).toBeTruthy();
    fireEvent.click(screen.getByText("更多单项工具（公众号 / 合规 / 卡片 / 长图 / 批量拆书）"));
    const buttons = [...document.querySelectorAll<HTMLButtonElement>(".ct-flow, .ct-tool")];
    expect(buttons).toHaveLength(7);
    expect(buttons.every((b) => b.disabled)).toBe(true);
    buttons.forEach((b) => fireEvent.click(b));
    expect([p.onOpenExport, p.onBatch, p.onOpenStudio, p.onClose].map((f) => f.mock.calls.length)).toEqual([0, 0, 0, 0]);
  });

  it.each([
    { id: "ct-flow-studio", call: "onOpenStudio", args: [] },
    { id: "ct-flow-notes", call: "onOpenExport", args: ["b2", "platform", "xiaohongshu"] },
    { id: "ct-tool-wechat", call: "onOpenExport", args: ["b2", "platform", "wechat"] },
    { id: "ct-tool-compliance", call: "onOpenExport", args: ["b2", "platform", undefined] },
    { id: "ct-tool-quotes", call: "onOpenExport", args: ["b2", "platform", undefined] },
    { id: "ct-tool-longimg", call: "onOpenExport", args: ["b2", "platform", undefined] },
    { id: "ct-tool-batch", call: "onBatch", args: [] },
  ] as const)("$id runs its action for the chosen book, then closes", ({ id, call, args }) => {
    shelf.books = [
      { id: "b1", title: "原则" },
      { id: "b2", title: "置身事内" },
    ];
    const p = mount("b2");
    expect((document.querySelector(".ct-field select") as HTMLSelectElement).value).toBe("b2");
    fireEvent.click(screen.getByText("更多单项工具（公众号 / 合规 / 卡片 / 长图 / 批量拆书）"));
    fireEvent.click(screen.getByTestId(id));
    expect(p[call]).toHaveBeenCalledWith(...args);
    expect(p.onClose).toHaveBeenCalledTimes(1);
  });

  it("starts at the first book when the given one is not listed", () => {
    shelf.books = [{ id: "b1", title: "原则" }];
    mount("gone");
    expect((document.querySelector(".ct-field select") as HTMLSelectElement).value).toBe("b1");
  });
});
