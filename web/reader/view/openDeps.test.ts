import { beforeEach, describe, expect, it, vi } from "vitest";
import type { BookMeta } from "../../store/records";

const readBook = vi.fn();
vi.mock("../../store/files", () => ({
  getFileStore: () => ({ readBook }),
  isDesktopRuntime: () => false,
  isFilesystemPath: () => false,
}));
vi.mock("../../formats", () => ({
  openBookDocument: vi.fn(),
  warmFormats: vi.fn(),
  findFormat: (key: string) => (key === "txt" ? { headBytes: 512 } : key === "pdf" ? {} : undefined),
}));

const { defaultOpenDeps, startReadingBook } = await import("./openDeps");

const book = (id: string, format: BookMeta["format"] = "txt"): BookMeta => ({ id, title: id, author: "", format, size: 1, pageCount: 0, cover: null, addedAt: 0, lastReadAt: 0, sourceRef: id });

describe("reading a chosen book's bytes early", () => {
  beforeEach(() => readBook.mockReset());

  it("hands the opening the read started when the book was chosen, once", async () => {
    readBook.mockResolvedValueOnce("early bytes").mockResolvedValueOnce("late bytes");
    startReadingBook(book("a"));
    expect(readBook).toHaveBeenCalledTimes(1);
    const deps = defaultOpenDeps();
    expect(await deps.read("a", "txt")).toBe("early bytes");
    expect(await deps.read("a", "txt")).toBe("late bytes");
  });

  it("reads afresh for another book", async () => {
    readBook.mockResolvedValueOnce("a bytes").mockResolvedValueOnce("b bytes");
    startReadingBook(book("a"));
    expect(await defaultOpenDeps().read("b", "txt")).toBe("b bytes");
  });

  it("leaves a failed early read to the opening to report", async () => {
    readBook.mockRejectedValueOnce(new Error("gone"));
    startReadingBook(book("a"));
    await expect(defaultOpenDeps().read("a", "txt")).rejects.toThrow("gone");
  });

  it("asks the store for the head of a book that opens from it, and for other books whole", async () => {
    readBook.mockResolvedValue("bytes");
    startReadingBook(book("a"));
    startReadingBook(book("p", "pdf"));
    await defaultOpenDeps().read("q", "md");
    expect(readBook.mock.calls).toEqual([
      ["a", 512],
      ["p", undefined],
      ["q", undefined],
    ]);
  });

  it("reads afresh when the opening wants the book as another format", async () => {
    readBook.mockResolvedValueOnce("head").mockResolvedValueOnce("whole");
    startReadingBook(book("a"));
    expect(await defaultOpenDeps().read("a", "md")).toBe("whole");
  });
});
