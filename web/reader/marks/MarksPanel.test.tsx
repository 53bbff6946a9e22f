// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Mark } from "../../store/records";
import { MarksPanel } from "./MarksPanel";
import { themeInputs, useMarkAiTools } from "./useMarkAiTools";

afterEach(cleanup);

const mark = (id: string, text: string, note = ""): Mark => ({ id, bookId: "b", blockIdx: 0, start: 0, end: text.length, text, color: "yellow", note, createdAt: 1 });
const MARKS = [mark("a", "复利效应让时间成为朋友"), mark("b", "复利效应", "  耐心比聪明重要  "), mark("c", "  ", " ")];

function Panel({ signedIn }: { signedIn: boolean }) {
  const tools = useMarkAiTools("原则", MARKS);
  const none = () => undefined;
  return (
    <>
      <MarksPanel marks={MARKS} noteCount={1} readingText="3 分钟" pageNoteLabel="" pdf={false} pageOf={() => 0} onAddPageNote={none} onJump={none} onEditNote={none} onRecolor={none} onDelete={none} onClose={none} signedIn={signedIn} onThemes={tools.openThemes} onCard={tools.openCard} />
      {tools.dialog}
    </>
  );
}

describe("marks panel tools for a signed-in reader", () => {
  it("groups marks by their note, else their text, leaving out blank ones", () => {
    expect(themeInputs(MARKS)).toEqual([
      { id: "a", text: "复利效应让时间成为朋友" },
      { id: "b", text: "耐心比聪明重要" },
    ]);
  });

  it("offers 卡片 and AI 按主题归类 only when signed in", () => {
    render(<Panel signedIn={false} />);
    expect(screen.queryByText("AI 按主题归类")).toBeNull();
    expect(screen.queryByText("卡片")).toBeNull();
  });

  it("shows the theme groups and a mark's quote card in their dialogs", () => {
    render(<Panel signedIn />);
    fireEvent.click(screen.getByText("AI 按主题归类"));
    expect(screen.getByRole("dialog", { name: "AI 笔记归类" })).toBeTruthy();
    expect(screen.getByText("# 复利效（1）")).toBeTruthy();
    fireEvent.click(screen.getByText("关闭"));
    expect(screen.queryByRole("dialog", { name: "AI 笔记归类" })).toBeNull();
    fireEvent.click(screen.getAllByText("卡片")[1]);
    const card = screen.getByRole("dialog", { name: "卡片" });
    expect(card.querySelector(".qcard-book")!.textContent).toBe("《原则》");
    expect(card.querySelector(".qcard-quote")!.textContent).toBe("复利效应");
    expect(card.querySelector(".qcard-note")!.textContent).toBe("耐心比聪明重要");
  });
});
