// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { ProgressBus } from "../import/progress";
import type { BookMeta } from "../types";
import { Bookshelf, type BookshelfProps } from "./Bookshelf";
import { ShelfServicesContext, type ShelfServices } from "./services";

afterEach(cleanup);

const book = (id: string, over: Partial<BookMeta> = {}): BookMeta => ({
  id, title: id, author: "", format: "txt", size: 2048, pageCount: 0, cover: null, addedAt: 1, lastReadAt: null, sourceRef: id, ...over,
});

function services(over: Partial<ShelfServices> = {}) {
  const calls: string[] = [];
  const bus = new ProgressBus();
  const svc: ShelfServices = {
    listBooks: () => [],
    getProgress: () => undefined,
    listProgress: () => [],
    removeBook: (id) => calls.push("removeBook:" + id),
    removeFile: (ref, id) => void calls.push(`removeFile:${ref}:${id}`),
    queueBookDeletes: (b) => calls.push("queue:" + b.id),
    health: { isFilesystemPath: () => false, bookMetadata: async () => ({}), read: async () => new Blob(["x"]) },
    checkStorageWarning: async () => ({ warn: false, text: "", usage: 0 }),
    cleanupOrphans: async () => 0,
    openImportDialog: async () => 0,
    importFiles: async () => 0,
    importPaths: async () => 0,
    onImportProgress: (l) => bus.subscribe(l),
    confirm: () => true,
    ...over,
  };
  return { svc, calls, bus };
}

function renderShelf(svc: ShelfServices, props: Partial<BookshelfProps> = {}) {
  const all: BookshelfProps = {
    books: [],
    q: "",
    onBooks: vi.fn(),
    onOpen: vi.fn(),
    onExport: vi.fn(),
    onBatchAnalyze: vi.fn(),
    onQ: vi.fn(),
    onOpenSync: vi.fn(),
    ...props,
  };
  const view = render(
    <ShelfServicesContext.Provider value={svc}>
      <Bookshelf {...all} />
    </ShelfServicesContext.Provider>,
  );
  return { ...view, props: all };
}

describe("Bookshelf", () => {
  it("lists the books that pass the search with their count", () => {
    const { svc } = services();
    renderShelf(svc, { books: [book("a", { title: "Alpha" }), book("b", { title: "Beta", author: "xabcx" })], q: " ABC " });
    expect(screen.getByTestId("shelf-count").textContent).toBe("1 本");
    expect(screen.getAllByTestId("shelf-book").map((e) => e.dataset.bookTitle)).toEqual(["Beta"]);
  });

  it("shows the empty state with the search text, or the first-book prompt", () => {
    const { svc } = services();
    const { rerender } = renderShelf(svc, { q: "  zz " });
    expect(screen.getByTestId("shelf-empty").textContent).toContain("没有匹配「zz」的书");
    rerender(
      <ShelfServicesContext.Provider value={svc}>
        <Bookshelf books={[]} q="" onBooks={vi.fn()} onOpen={vi.fn()} onExport={vi.fn()} onBatchAnalyze={vi.fn()} onQ={vi.fn()} onOpenSync={vi.fn()} />
      </ShelfServicesContext.Provider>,
    );
    expect(screen.getByTestId("shelf-empty").textContent).toContain("书架还是空的");
  });

  it("removes a book from the context menu after confirming, in order", async () => {
    const confirm = vi.fn(() => true);
    const { svc, calls } = services({ confirm });
    const { props } = renderShelf(svc, { books: [book("bk1", { title: "围城", sourceRef: "/home/u/围城.epub" })] });
    fireEvent.contextMenu(screen.getByTestId("shelf-book"), { clientX: 30, clientY: 40 });
    fireEvent.click(screen.getByText("从书架移除"));
    expect(confirm).toHaveBeenCalledWith("将《围城》从书架移除？原文件不会被删除。");
    expect(calls).toEqual(["queue:bk1", "removeBook:bk1", "removeFile:/home/u/围城.epub:bk1"]);
    expect(props.onBooks).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("keeps the book when removal is not confirmed; opens it from the menu and from a click", () => {
    const { svc, calls } = services({ confirm: () => false });
    const b = book("bk1");
    const { props } = renderShelf(svc, { books: [b] });
    fireEvent.contextMenu(screen.getByTestId("shelf-book"));
    fireEvent.click(screen.getByText("从书架移除"));
    expect(calls).toEqual([]);
    fireEvent.contextMenu(screen.getByTestId("shelf-book"));
    fireEvent.click(screen.getByText("AI 拆书"));
    fireEvent.click(screen.getByTestId("shelf-book"));
    expect(props.onOpen).toHaveBeenCalledTimes(2);
    expect(props.onOpen).toHaveBeenCalledWith(b);
    expect(document.querySelector(".book-fly")).not.toBeNull();
  });

  it("shows import progress, bar width or indeterminate, and clears on an empty text", () => {
    const { svc, bus } = services();
    renderShelf(svc);
    act(() => bus.emit({ stage: "reading", ratio: 0.5, text: "正在导入 1/2 本…" }));
    expect(screen.getByTestId("import-progress").textContent).toBe("正在导入 1/2 本…");
    expect((screen.getByTestId("import-progress").querySelector("i") as HTMLElement).style.width).toBe("50%");
    act(() => bus.emit({ stage: "writing", ratio: -1, text: "正在写入书架…" }));
    expect(screen.getByTestId("import-progress").querySelector("i.indeterminate")).not.toBeNull();
    act(() => bus.emit({ stage: "done", ratio: 1, text: "" }));
    expect(screen.queryByTestId("import-progress")).toBeNull();
  });

  it("shows a storage warning until a cleanup removes something", async () => {
    let removed = 0;
    const { svc } = services({
      checkStorageWarning: async () => ({ warn: true, text: "本地数据已占用 9 GB / 10 GB（90%）。", usage: 9 }),
      cleanupOrphans: async () => removed,
    });
    const { props } = renderShelf(svc);
    const strip = await screen.findByTestId("storage-warning");
    expect(strip.textContent).toContain("（90%）");
    await act(async () => fireEvent.click(screen.getByTestId("storage-cleanup")));
    expect(screen.getByTestId("storage-warning")).toBeTruthy();
    removed = 3;
    await act(async () => fireEvent.click(screen.getByTestId("storage-cleanup")));
    expect(screen.queryByTestId("storage-warning")).toBeNull();
    expect(props.onBooks).toHaveBeenCalledTimes(1);
  });

  it("flags books whose file is missing", async () => {
    const { svc } = services({
      health: { isFilesystemPath: () => false, bookMetadata: async () => ({}), read: async (r) => (r === "ok" ? new Blob(["x"]) : Promise.reject(new Error("gone"))) },
    });
    renderShelf(svc, { books: [book("ok"), book("gone")] });
    const badge = await screen.findByTitle("文件丢失");
    expect(badge.closest("[data-book-id]")!.getAttribute("data-book-id")).toBe("gone");
    expect(document.querySelectorAll(".card-broken")).toHaveLength(1);
  });

  it("ignores a second dialog import while one runs, then refreshes when books came in", async () => {
    let finish!: (n: number) => void;
    const openImportDialog = vi.fn(() => new Promise<number>((r) => (finish = r)));
    const { svc } = services({ openImportDialog });
    const { props } = renderShelf(svc, { books: [book("a")] });
    fireEvent.click(screen.getByTestId("shelf-dropzone"));
    expect(screen.getByTestId("shelf-dropzone").textContent).toBe("导入中…");
    fireEvent.click(screen.getByTestId("shelf-dropzone"));
    expect(openImportDialog).toHaveBeenCalledTimes(1);
    await act(async () => finish(2));
    expect(props.onBooks).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("shelf-dropzone").textContent).toBe("拖拽 PDF / EPUB / TXT 到此处，或点击导入");
  });

  it("renders book-derived text as text", () => {
    const { svc } = services();
    renderShelf(svc, { books: [book("x", { title: "<img src=x onerror=alert(1)>", author: "<b>a</b>" })] });
    expect(document.querySelector(".card-veil img, .card-veil b")).toBeNull();
    expect(document.querySelector(".veil-title")!.textContent).toBe("<img src=x onerror=alert(1)>");
  });
});
