// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { BookstoreView, type StoreServices } from "./BookstoreView";
import type { StoreBook, StorePage } from "./types";
import type { BookMeta } from "../../store";

const sb = (over: Partial<StoreBook>): StoreBook => ({
  id: "gutenberg:1", title: "Walden", authors: ["Thoreau"], languages: ["en"], downloads: 12345, cover: null, epub: null, txt: null,
  readUrl: "https://pg.test/ebooks/1", source: "gutenberg", sourceLabel: "古登堡", ...over,
});

interface Harness {
  calls: [string, string, string][];
  answers: ((page: StorePage | Error) => void)[];
  services: StoreServices;
  opened: string[];
  imported: [string, string][];
}

function harness(over: Partial<StoreServices> = {}): Harness {
  const h: Harness = { calls: [], answers: [], opened: [], imported: [], services: {} as StoreServices };
  h.services = {
    load: (s, c, q) => {
      h.calls.push([s, c, q]);
      return new Promise((ok, fail) => h.answers.push((p) => (p instanceof Error ? fail(p) : ok(p))));
    },
    download: async () => new Blob(["正文"]),
    importBook: async (name, _blob, format) => {
      h.imported.push([name, format]);
      return { id: "bk", title: name } as BookMeta;
    },
    openPage: (url) => h.opened.push(url),
    ...over,
  };
  return h;
}

/** The view inside a stand-in of the shell's search box and search key. */
function Shell({ h, onImported = () => undefined }: { h: Harness; onImported?: (b: BookMeta) => void }) {
  const [q, setQ] = useState("");
  const [seq, setSeq] = useState(0);
  return (
    <>
      <input data-testid="q" value={q} onChange={(e) => setQ(e.target.value)} onKeyDown={(e) => e.key === "Enter" && setSeq((n) => n + 1)} />
      <BookstoreView q={q} searchSeq={seq} onQ={setQ} onImported={onImported} services={h.services} />
    </>
  );
}

const type = (text: string) => fireEvent.change(screen.getByTestId("q"), { target: { value: text } });
const answer = async (h: Harness, i: number, page: StorePage | Error) => act(async () => h.answers[i](page));
const titles = () => screen.queryAllByTestId("store-card").map((c) => c.querySelector("h3")!.textContent);

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("bookstore triggers", () => {
  it("loads the top list once, skips a one-character text, searches after the pause, and at once on the search key", async () => {
    const h = harness();
    render(<Shell h={h} />);
    expect(h.calls).toEqual([["gutenberg", "__top__", ""]]);
    type("a");
    await act(async () => vi.advanceTimersByTime(1000));
    expect(h.calls).toHaveLength(1);
    fireEvent.keyDown(screen.getByTestId("q"), { key: "Enter" });
    expect(h.calls[1]).toEqual(["gutenberg", "__top__", "a"]);
    type(" walden ");
    await act(async () => vi.advanceTimersByTime(449));
    expect(h.calls).toHaveLength(2);
    await act(async () => vi.advanceTimersByTime(1));
    expect(h.calls[2]).toEqual(["gutenberg", "__top__", "walden"]);
    type("walden");
    await act(async () => vi.advanceTimersByTime(1000));
    expect(h.calls).toHaveLength(3);
  });

  it("choosing a category clears the query and loads that category; choosing a source loads its top list", async () => {
    const h = harness();
    render(<Shell h={h} />);
    type("odyssey");
    await act(async () => vi.advanceTimersByTime(450));
    fireEvent.click(screen.getByText("科幻"));
    expect((screen.getByTestId("q") as HTMLInputElement).value).toBe("");
    expect(h.calls[2]).toEqual(["gutenberg", "science-fiction", ""]);
    await act(async () => vi.advanceTimersByTime(1000));
    expect(h.calls).toHaveLength(3);
    fireEvent.click(screen.getByTestId("store-source-wikisource"));
    expect(h.calls[3]).toEqual(["wikisource", "__top__", ""]);
    expect(screen.getByText("诗词")).toBeTruthy();
  });

  it("shows only the answer of the latest load when an earlier one arrives later", async () => {
    const h = harness();
    render(<Shell h={h} />);
    type("first");
    await act(async () => vi.advanceTimersByTime(450));
    type("second");
    await act(async () => vi.advanceTimersByTime(450));
    await answer(h, 2, { books: [sb({ id: "x:2", title: "Second" })], next: null });
    await answer(h, 1, { books: [sb({ id: "x:1", title: "First" })], next: null });
    await answer(h, 0, { books: [sb({ id: "x:0", title: "Top" })], next: null });
    expect(titles()).toEqual(["Second"]);
  });

  it.each([
    [new Error("HTTP 429"), "检索失败：HTTP 429（可能离线或接口限流，稍后重试）"],
    [Object.assign(new Error("signal is aborted without reason"), { name: "AbortError" }), "检索失败：请求超时（网络不通或接口不可达）（可能离线或接口限流，稍后重试）"],
  ])("turns a failure into the grid's error line", async (err, text) => {
    const h = harness();
    const { container } = render(<Shell h={h} />);
    expect(screen.getByText("检索中…")).toBeTruthy();
    await answer(h, 0, err);
    expect(container.querySelector(".store-status.err")!.textContent).toBe(text);
  });

  it("says so when nothing was found", async () => {
    const h = harness();
    render(<Shell h={h} />);
    await answer(h, 0, { books: [], next: null });
    expect(screen.getByText("没有结果，换个关键词或分类试试")).toBeTruthy();
  });
});

describe("bookstore cards", () => {
  it("shows the card's text and the button each result offers", async () => {
    const h = harness();
    render(<Shell h={h} />);
    await answer(h, 0, {
      books: [
        sb({ epub: "https://f.test/w.epub", year: 1854, subjects: ["Nature", "Essays", "Other"] }),
        sb({ id: "wikisource:0", title: "红楼梦", authors: [], languages: [], downloads: 0, readUrl: "https://ws.test/wiki/x", sourceLabel: "维基文库" }),
      ],
      next: null,
    });
    const [pg, ws] = screen.getAllByTestId("store-card");
    expect(pg.textContent).toContain("下载 12,345");
    expect(pg.querySelector(".store-meta")!.textContent).toBe("1854 年 · Nature / Essays");
    expect(pg.querySelector(".store-lang")!.textContent).toBe("EN");
    expect(pg.querySelector("button")!.textContent).toBe("下载并导入");
    expect(pg.querySelector("button")!.className).toBe("btn store-dl primary");
    expect(ws.querySelector(".store-lang")!.textContent).toBe("?");
    expect(ws.querySelector(".store-author")!.textContent).toBe("佚名");
    fireEvent.click(ws.querySelector("button")!);
    expect(ws.querySelector("button")!.textContent).toBe("在线阅读");
    expect(h.opened).toEqual(["https://ws.test/wiki/x"]);
  });

  it.each([
    [{ epub: "https://f.test/w.epub" }, ["Walden.epub", "epub"]],
    [{ epub: "https://f.test/w.mobi", epubIsMobi: true, txt: "https://f.test/w.txt" }, ["Walden.mobi", "mobi"]],
    [{ txt: "https://f.test/w.txt" }, ["Walden.txt", "txt"]],
  ])("downloads %j and imports it as %j", async (files, expected) => {
    const h = harness();
    const got: BookMeta[] = [];
    const download = vi.fn(async () => new Blob(["x"]));
    h.services.download = download;
    render(<Shell h={h} onImported={(b) => got.push(b)} />);
    await answer(h, 0, { books: [sb(files)], next: null });
    await act(async () => fireEvent.click(screen.getByText("下载并导入")));
    expect(download).toHaveBeenCalledWith((files as { epub?: string; txt?: string }).epub ?? (files as { txt: string }).txt);
    expect(h.imported).toEqual([expected]);
    expect(got).toHaveLength(1);
  });

  it("marks only the card being imported, and sends the user to the page when the download fails", async () => {
    let fail!: (e: Error) => void;
    const h = harness({ download: () => new Promise((_, r) => (fail = r)) });
    render(<Shell h={h} />);
    await answer(h, 0, { books: [sb({ txt: "https://f.test/a.txt" }), sb({ id: "gutenberg:2", title: "B", txt: "https://f.test/b.txt", readUrl: null })], next: null });
    const buttons = () => screen.getAllByTestId("store-card").map((c) => c.querySelector("button")!);
    fireEvent.click(buttons()[1]);
    expect(buttons().map((b) => [b.textContent, b.disabled])).toEqual([["下载并导入", false], ["导入中…", true]]);
    await act(async () => fail(new Error("down")));
    expect(h.opened).toEqual(["https://f.test/b.txt"]);
    expect(screen.getByText("已在新标签页打开下载页，下载后拖入书架即可")).toBeTruthy();
    expect(buttons()[1].textContent).toBe("下载并导入");
    await act(async () => vi.advanceTimersByTime(2600));
    expect(screen.queryByText("已在新标签页打开下载页，下载后拖入书架即可")).toBeNull();
  });

  it("tells the user when a result has neither a file nor a page", async () => {
    const h = harness();
    render(<Shell h={h} />);
    await answer(h, 0, { books: [sb({ readUrl: null })], next: null });
    fireEvent.click(screen.getByText("在线阅读"));
    expect(screen.getByText("该书暂无直接下载源，可前往来源页在线阅读")).toBeTruthy();
    expect(h.opened).toEqual([]);
  });
});
