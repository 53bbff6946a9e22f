// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { BookFullText } from "../../../formats";
import { QaPanel } from "./QaPanel";

const getAiEngine = vi.hoisted(() => vi.fn());
vi.mock("../../engines", async (orig) => ({ ...(await orig<typeof import("../../engines")>()), getAiEngine }));

const full: BookFullText = {
  text: "",
  truncated: false,
  chapters: [{ title: "第一章", level: 1, blockIdx: 4, text: "复利让小的优势变大。坚持才有复利。\n\n例如每天读十页书。" }],
};

afterEach(cleanup);
beforeEach(() => {
  getAiEngine.mockReset().mockReturnValue(null);
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
});

const setup = (props: Partial<Parameters<typeof QaPanel>[0]> = {}) => {
  const onJump = vi.fn();
  render(<QaPanel bookId="b1" title="复利之书" full={full} onJump={onJump} {...props} />);
  return { onJump, input: screen.getByPlaceholderText("问这本书…") as HTMLTextAreaElement, send: screen.getByText("发送") as HTMLButtonElement };
};

describe("QaPanel", () => {
  it("starts empty with samples; a pre-filled question is not sent", () => {
    const { input, send } = setup({ initialQuestion: "什么是复利？" });
    expect(screen.getByText("问一句「书里怎么说的」")).toBeTruthy();
    expect(screen.getByText("回答只从《复利之书》原文检索。找不到就直说，不编。")).toBeTruthy();
    expect(input.value).toBe("什么是复利？");
    expect(send.disabled).toBe(false);
    fireEvent.change(input, { target: { value: "   " } });
    expect(send.disabled).toBe(true);
  });

  it("answers locally on Enter, cites the passage and jumps back to it", async () => {
    const { input, onJump } = setup();
    fireEvent.change(input, { target: { value: "复利" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(input.value).toBe("");
    expect(screen.getByLabelText("正在检索")).toBeTruthy();
    await waitFor(() => expect(screen.getByText("未启用外部模型，已用本地回答")).toBeTruthy());
    expect(screen.getByText("本地检索式作答 · 引用 1 处")).toBeTruthy();
    expect(screen.getByText(/《第一章》#4 ·/)).toBeTruthy();
    fireEvent.click(screen.getByText("回原文"));
    expect(onJump).toHaveBeenCalledWith(4);
    fireEvent.click(screen.getByText("查看发给模型的原文片段（1 段）"));
    expect(screen.getByText(/^【片段1】复利让/)).toBeTruthy();
    expect(screen.getByText("收起发给模型的原文片段（1 段）")).toBeTruthy();
  });

  it("a sample with no hits shows the reason and the retry hint; Shift+Enter does not send", async () => {
    const { input } = setup();
    fireEvent.change(input, { target: { value: "量子" } });
    fireEvent.keyDown(input, { key: "Enter", shiftKey: true });
    expect(screen.queryByLabelText("正在检索")).toBeNull();
    fireEvent.click(screen.getByText("这里给出了什么例子？"));
    await waitFor(() => expect(screen.getByText("书里没检索到相关内容，已用本地回答")).toBeTruthy());
    expect(screen.getByText("书里没有出现与问题相关的词。")).toBeTruthy();
    expect(screen.getByText('检索不到就不给"看起来像"的答案，换个更贴近书里用词的说法再试。')).toBeTruthy();
  });

  it("names the model that answered", async () => {
    getAiEngine.mockReturnValue({ name: "Quillmar 云端", local: false, summarize: vi.fn(), ask: async () => "坚持才有复利【片段1】" });
    const { input } = setup();
    fireEvent.change(input, { target: { value: "复利" } });
    fireEvent.click(screen.getByText("发送"));
    await waitFor(() => expect(screen.getByText("坚持才有复利【片段1】")).toBeTruthy());
    expect(screen.getByText("已用「Quillmar 云端」作答（引用位置来自本地检索，不采信模型给的位置）")).toBeTruthy();
    expect(screen.getByText("模型作答 · 引用 1 处")).toBeTruthy();
  });
});
