// @vitest-environment jsdom
// A PDF's outline entries are shown before their pages are looked up (after the first page is on screen):
// an entry picked meanwhile opens its own page, not the first one its unknown page would read as.
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { emptyMeta, flattenToc } from "../../formats";
import { PdfBook } from "../../formats/pdf/PdfBook";
import { pdfFixture, usePdfTestRuntime } from "../../formats/pdf/testkit";
import { TocPanel } from "./TocPanel";

usePdfTestRuntime();
afterEach(cleanup);

/** The panel over the outline of a PDF just opened, none of its entries' pages looked up yet. */
async function panelOfOpenedPdf(spread: boolean) {
  const book = await PdfBook.open(pdfFixture("outline.pdf"));
  expect(flattenToc(book.toc).every((e) => e.page === 0 && e.pageLookup)).toBe(true);
  const onJump = vi.fn();
  const view = render(
    <TocPanel
      toc={book.toc}
      meta={emptyMeta()}
      page={0}
      pageCount={book.pageCount}
      spread={spread}
      collapsed={new Set()}
      onFlip={vi.fn()}
      onExpandAll={vi.fn()}
      onCollapseAll={vi.fn()}
      onJump={onJump}
      onClose={vi.fn()}
    />,
  );
  return { book, onJump, view };
}

describe("an outline whose pages are still being looked up", () => {
  it.each([
    ["1.2 山路", false, 2],
    ["第二章 远方的城", false, 3],
    ["第二章 远方的城", true, 2],
    ["无处可去", false, 0],
  ])("opens %s (spread %s) at page index %s", async (title, spread, want) => {
    const { book, onJump } = await panelOfOpenedPdf(spread);
    // no entry reads as the first page's meanwhile
    expect(document.querySelector('[aria-current="page"]')).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: title }));
    await waitFor(() => expect(onJump).toHaveBeenCalledTimes(1));
    expect(onJump).toHaveBeenCalledWith(want);
    expect(book.toc[0].page).toBe(0);
    book.destroy();
  });

  it("opens nothing when the panel is gone before the page is found", async () => {
    const { book, onJump, view } = await panelOfOpenedPdf(false);
    const entry = book.toc[1];
    fireEvent.click(screen.getByRole("button", { name: entry.title }));
    view.unmount();
    await entry.pageLookup!();
    await book.settle();
    expect(onJump).not.toHaveBeenCalled();
    book.destroy();
  });
});
