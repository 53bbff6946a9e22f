// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { fireEvent, render } from "@testing-library/react";
import { EmptyNote, ExportSavedNotice, shortenPath } from "./ExportSavedNotice";

describe("ExportSavedNotice", () => {
  it.each([
    ["/home/u/Downloads/Quillmar 导出/a.md", "…/Quillmar 导出/a.md"],
    ["C:\\Users\\u\\Downloads\\a.md", "…/Downloads/a.md"],
    ["/a//b/", "/a//b/"],
    ["a.md", "a.md"],
  ])("shortens %s to %s", (path, want) => {
    expect(shortenPath(path)).toBe(want);
  });

  it("shows the short path, the full one as tooltip, the fallback note only for a fallback, and reveals", () => {
    const onReveal = vi.fn();
    const path = "/home/u/Downloads/Quillmar 导出/a.md";
    const { container, rerender } = render(<ExportSavedNotice info={{ path, fallback: false }} onReveal={onReveal} />);
    const b = container.querySelector(".st-saved b")!;
    expect(b.textContent).toBe("…/Quillmar 导出/a.md");
    expect(b.getAttribute("title")).toBe(path);
    expect(container.querySelector("em")).toBeNull();
    fireEvent.click(container.querySelector("button.st-link")!);
    expect(onReveal).toHaveBeenCalledWith(path);
    rerender(<ExportSavedNotice info={{ path, fallback: true }} onReveal={onReveal} />);
    expect(container.querySelector("em")!.textContent).toBe("（保存对话框未弹出，已放进「下载/Quillmar 导出」）");
    expect(container.textContent).toContain("已导出到 ");
  });

  it("EmptyNote is a paragraph of class st-empty", () => {
    const { container } = render(<EmptyNote>暂无</EmptyNote>);
    expect(container.innerHTML).toBe('<p class="st-empty">暂无</p>');
  });
});
