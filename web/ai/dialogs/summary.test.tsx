// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BookDocument, BookFullText } from "../../formats";
import type { AiEngine } from "../engines";
import { safeFullText } from "./safeFullText";
import { SummaryPopover } from "./SummaryPopover";

const engine = vi.hoisted(() => ({ current: null as AiEngine | null }));
vi.mock("../engines", () => ({ getAiEngineOrLocal: () => engine.current }));

afterEach(() => {
  cleanup();
  engine.current = null;
});

/** An engine whose answers the test hands out, in order of asking. */
function heldEngine(name: string) {
  const waiting: { text: string; answer(s: string): void }[] = [];
  const e: AiEngine = { name, local: false, summarize: (text) => new Promise((answer) => waiting.push({ text, answer })) };
  return { engine: e, waiting };
}

describe("SummaryPopover", () => {
  it("summarises with the local engine when no engine answers, labelled 本地离线", async () => {
    render(<SummaryPopover text="第一句。第二句。" onClose={() => undefined} />);
    expect(screen.getByText("AI 摘要（本地离线）")).toBeTruthy();
    expect(await screen.findByText("第一句。第二句")).toBeTruthy();
  });

  it("shows 生成中… until the summary of the current text arrives, and drops one for an earlier text", async () => {
    const held = heldEngine("云端 AI");
    engine.current = held.engine;
    const onClose = vi.fn();
    const { rerender } = render(<SummaryPopover text="甲" onClose={onClose} />);
    expect(screen.getByText("AI 摘要（云端 AI）")).toBeTruthy();
    rerender(<SummaryPopover text="乙" onClose={onClose} />);
    await act(async () => held.waiting[0].answer("甲的摘要"));
    expect(screen.getByText("生成中…")).toBeTruthy();
    await act(async () => held.waiting[1].answer("乙的摘要"));
    expect(screen.getByText("乙的摘要")).toBeTruthy();
    fireEvent.click(screen.getByText("×"));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe("safeFullText", () => {
  const full: BookFullText = { text: "正文", truncated: false, chapters: [] };
  it.each<[string, Pick<BookDocument, "fullText"> | null, BookFullText | null]>([
    ["a comic (no extraction)", {}, null],
    ["no document", null, null],
    ["an extraction that fails", { fullText: () => Promise.reject(new Error("坏了")) }, null],
    ["a readable document", { fullText: () => Promise.resolve(full) }, full],
  ])("%s", async (_, doc, expected) => {
    expect(await safeFullText(doc)).toEqual(expected);
  });

  it("asks for at most 1,500,000 characters unless told otherwise", async () => {
    const fullText = vi.fn(async () => full);
    await safeFullText({ fullText });
    await safeFullText({ fullText }, 10);
    expect(fullText.mock.calls).toEqual([[1_500_000], [10]]);
  });
});
