// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DraftEditor, type DraftEditorProps } from "./DraftEditor";
import type { PolishCall } from "./usePolish";

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const base: DraftEditorProps = { generated: "生成的正文", platform: "xiaohongshu", storageKey: "xiaohongshu.b1" };

describe("DraftEditor", () => {
  it("stores an edit after the pause and restores it with the hint when opened again", () => {
    const seen: string[] = [];
    const first = render(<DraftEditor {...base} onTextChange={(t) => seen.push(t)} />);
    expect(seen).toEqual(["生成的正文"]);
    fireEvent.click(screen.getByText("编辑"));
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "改过的" } });
    act(() => vi.advanceTimersByTime(499));
    expect(localStorage.getItem("qm.draft.xiaohongshu.b1")).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(localStorage.getItem("qm.draft.xiaohongshu.b1")).toBe("改过的");
    screen.getByText("已自动保存");
    first.unmount();
    render(<DraftEditor {...base} generated="另一次生成" />);
    screen.getByText("已恢复上次编辑的草稿；如需按当前设置重排，点下方「重新生成」。");
    screen.getByText("改过的");
  });

  it("writes an edit still waiting for its save when the editor closes", () => {
    const view = render(<DraftEditor {...base} />);
    fireEvent.click(screen.getByText("编辑"));
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "刚打的字" } });
    view.unmount();
    expect(localStorage.getItem("qm.draft.xiaohongshu.b1")).toBe("刚打的字");
  });

  it("follows a new generated text only while the user has not changed it", () => {
    const view = render(<DraftEditor {...base} />);
    view.rerender(<DraftEditor {...base} generated="第二版" />);
    screen.getByText("第二版");
    fireEvent.click(screen.getByText("编辑"));
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "我的版本" } });
    view.rerender(<DraftEditor {...base} generated="第三版" />);
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("我的版本");
  });

  it("applies a replace request once per token, after a snapshot, and switches to editing", () => {
    const view = render(<DraftEditor {...base} generated="最好的最" />);
    const req = { token: 7, all: true as const, word: "最", text: "很" };
    view.rerender(<DraftEditor {...base} generated="最好的最" replaceRequest={req} />);
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("很好的很");
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "最后" } });
    view.rerender(<DraftEditor {...base} generated="最好的最" replaceRequest={{ ...req }} />);
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("最后");
    view.rerender(<DraftEditor {...base} generated="最好的最" replaceRequest={{ ...req, token: 8 }} />);
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("很后");
    expect(JSON.parse(localStorage.getItem("qm.draft.ver.xiaohongshu.b1")!).map((v: { text: string }) => v.text)).toEqual(["最后", "最好的最"]);
  });

  it.each<[string, string, boolean]>([
    ["xiaohongshu", "字".repeat(1001), true],
    ["xiaohongshu", "字".repeat(1000), false],
    ["wechat", "字".repeat(5000), false],
  ])("marks the count over the limit on %s", (platform, text, over) => {
    render(<DraftEditor {...base} platform={platform} generated={text} />);
    expect(screen.getByTestId("de-count").classList.contains("over")).toBe(over);
  });

  it("inserts the image marker at the cursor in the editor", () => {
    render(<DraftEditor {...base} generated={"第一段\n"} />);
    fireEvent.click(screen.getByText("编辑"));
    const area = screen.getByRole("textbox") as HTMLTextAreaElement;
    area.setSelectionRange(4, 4);
    fireEvent.click(screen.getByText("插图"));
    expect(area.value).toBe("第一段\n\n![图片]");
  });

  it("retries a failed polish with the same run id and gives another mode a new one", async () => {
    vi.useRealTimers();
    const ids: [string, string][] = [];
    let fail = true;
    const polish: PolishCall = async (text, mode, runId, onDelta) => {
      ids.push([mode, runId]);
      if (fail) throw new Error("云端忙，请稍后再试");
      onDelta?.("半");
      return "润色：" + text;
    };
    render(<DraftEditor {...base} polish={polish} />);
    fireEvent.click(screen.getByText("缩写"));
    await screen.findByText("云端忙，请稍后再试");
    fail = false;
    fireEvent.click(screen.getByText("缩写"));
    await screen.findByText("润色：生成的正文");
    fireEvent.click(screen.getByText("扩写"));
    await vi.waitFor(() => expect(ids).toHaveLength(3));
    expect(ids[1]).toEqual(ids[0]);
    expect(ids[2][0]).toBe("expand");
    expect(ids[2][1]).not.toBe(ids[0][1]);
    await screen.findByText("润色：生成的正文");
    fireEvent.click(screen.getByText("应用到正文"));
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("润色：生成的正文");
  });
});
