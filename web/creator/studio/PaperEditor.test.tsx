// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PaperEditor } from "./PaperEditor";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the paper editor", () => {
  it("reports an edit 400 ms after typing stops, once, as Markdown", () => {
    vi.useFakeTimers();
    const onChange = vi.fn();
    render(<PaperEditor value={"## 二级标题\n\n正文"} format="article" onChange={onChange} />);
    const box = screen.getByRole("textbox");
    expect(box.innerHTML).toBe("<h2>二级标题</h2><p>正文</p>");
    box.querySelector("p")!.textContent = "改过的正文";
    fireEvent.input(box);
    vi.advanceTimersByTime(399);
    expect(onChange).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    fireEvent.blur(box);
    expect(onChange.mock.calls).toEqual([["## 二级标题\n\n改过的正文"]]);
  });

  it("a single line leaves on Enter and reads back at once", () => {
    const onChange = vi.fn();
    render(<PaperEditor value="标题" format="plain" singleLine onChange={onChange} />);
    const box = screen.getByRole("textbox");
    box.focus();
    box.innerHTML = "<p>新标题</p>";
    fireEvent.keyDown(box, { key: "Enter" });
    expect(document.activeElement).not.toBe(box);
    expect(onChange).toHaveBeenCalledWith("新标题");
  });
});
