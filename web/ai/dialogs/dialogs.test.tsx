// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MarkThemesDialog } from "./MarkThemesDialog";
import { QuoteCardDialog, quoteCardText } from "./QuoteCardDialog";

afterEach(cleanup);

describe("reader mark dialogs", () => {
  it("writes a card as text; without a note the third line is empty, without tags a lone #", () => {
    expect(quoteCardText({ bookTitle: "原则", quote: "痛苦+反思=进步", note: "记住", tags: ["痛苦", "反思"] })).toBe("《原则》\n「痛苦+反思=进步」\n— 记住\n#痛苦 #反思");
    expect(quoteCardText({ bookTitle: "原则", quote: "q", note: "", tags: [] })).toBe("《原则》\n「q」\n\n#");
  });

  it("copies the card, then reads 已复制; the mask, Escape and 完成 close it", async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const onClose = vi.fn();
    render(<QuoteCardDialog card={{ bookTitle: "原则", quote: "痛苦加反思", note: "", tags: ["痛苦加"] }} onClose={onClose} />);
    expect(screen.getByText("#痛苦加")).toBeTruthy();
    fireEvent.click(screen.getByText("复制卡片"));
    await waitFor(() => expect(screen.getByText("已复制")).toBeTruthy());
    expect(writeText).toHaveBeenCalledWith("《原则》\n「痛苦加反思」\n\n#痛苦加");
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByText("完成"));
    fireEvent.pointerDown(document.querySelector(".ai-mask")!);
    fireEvent.pointerDown(screen.getByRole("dialog"));
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it("lists each theme with its count and cuts long items to 80 characters", () => {
    render(
      <MarkThemesDialog
        cats={[
          { topic: "复利效", items: ["字".repeat(100), "短句"], ids: ["a", "b"] },
          { topic: "其他", items: [""], ids: ["c"] },
        ]}
        onClose={() => undefined}
      />,
    );
    expect(screen.getByText("按主题自动分组（本地离线，未联网）。")).toBeTruthy();
    expect(screen.getByText("# 复利效（2）")).toBeTruthy();
    expect(screen.getByText(`${"字".repeat(80)}…`)).toBeTruthy();
    expect(screen.getByText("# 其他（1）")).toBeTruthy();
  });
});
