import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { startFakeCatalogue, type FakeCatalogue, type FakeReply } from "./fakeCatalogue";
import { setStoreEndpoints } from "./endpoints";
import { gutenbergSource, mapGutendexBook } from "./gutenberg";
import { openLibrarySource, mapOpenLibraryDoc } from "./openLibrary";
import { wikisourceSource } from "./wikisource";
import { BOOK_SOURCES, searchAllSources, sourceById } from "./sources";
import { downloadBookFile, fetchJsonWithTimeout } from "./net";
import type { BookSource } from "./types";

const gutendexAnswer = {
  next: "http://elsewhere.example/books/?page=2",
  results: [
    { id: 1, title: "Low", authors: [{ name: "A" }], languages: ["en"], download_count: 5, formats: { "text/plain; charset=us-ascii": "https://x.test/1.txt" } },
    { id: 2, title: "High", authors: [], languages: ["en"], download_count: 50, formats: {} },
    { id: 3, title: "Mid", authors: [{ name: "" }], languages: ["fr"], download_count: 20, formats: {} },
  ],
};

let fake: FakeCatalogue;
let replies: Record<string, FakeReply> = {};

beforeAll(async () => {
  fake = await startFakeCatalogue((url) => replies[url.pathname] ?? replies[url.pathname + url.search]);
  setStoreEndpoints({ gutendex: fake.origin, openLibrary: fake.origin, openLibraryCovers: fake.origin + "/covers", relay: fake.origin + "/relay", gutenberg: "https://pg.test", wikisource: "https://ws.test" });
});
afterAll(async () => {
  setStoreEndpoints(null);
  await fake.close();
});
afterEach(() => {
  fake.requests.length = 0;
  replies = {};
});

describe("Gutenberg source against a loopback Gutendex", () => {
  it.each([
    ["top", () => gutenbergSource.top(), "/books/?sort=download_count"],
    ["search", () => gutenbergSource.search("老 子&x"), "/books/?search=" + encodeURIComponent("老 子&x")],
    ["chinese", () => gutenbergSource.byCategory("chinese"), "/books/?languages=zh&sort=download_count"],
    ["topic", () => gutenbergSource.byCategory("science-fiction"), "/books/?topic=science-fiction&sort=download_count"],
    ["__top__ category", () => gutenbergSource.byCategory("__top__"), "/books/?sort=download_count"],
  ])("%s asks %s", async (_name, run, path) => {
    replies["/books/"] = { json: gutendexAnswer };
    await run();
    expect(fake.requests).toEqual([path]);
  });

  it("sorts top and categories by downloads but keeps a search's order, and passes next on", async () => {
    replies["/books/"] = { json: gutendexAnswer };
    const top = await gutenbergSource.top();
    expect(top.books.map((b) => b.title)).toEqual(["High", "Mid", "Low"]);
    expect(top.next).toBe("http://elsewhere.example/books/?page=2");
    const found = await gutenbergSource.search("x");
    expect(found.books.map((b) => b.title)).toEqual(["Low", "High", "Mid"]);
  });

  it("follows a next address only on its own host", async () => {
    replies["/books/"] = { json: { results: [] } };
    await gutenbergSource.top("http://elsewhere.example/books/?page=2");
    await gutenbergSource.top(fake.origin + "/books/?page=2");
    await gutenbergSource.top("javascript:alert(1)");
    expect(fake.requests).toEqual(["/books/?sort=download_count", "/books/?page=2", "/books/?sort=download_count"]);
  });

  it("fails with the status of a refused answer", async () => {
    replies["/books/"] = { status: 503, json: {} };
    await expect(gutenbergSource.top()).rejects.toThrow("HTTP 503");
  });
});

describe("Gutendex mapping", () => {
  const map = (over: Record<string, unknown>) => mapGutendexBook({ id: 7, title: "T", authors: [], languages: [], download_count: 0, formats: {}, ...over }, "https://pg.test");

  it.each([
    ["Pride and Prejudice (Illustrated edition)", "Pride and Prejudice"],
    ["Poems (1890) and more", "Poems (1890) and more"],
    ["  Spaced  ", "Spaced"],
    ["(Untitled)", ""],
  ])("title %j becomes %j", (raw, title) => {
    expect(map({ title: raw }).title).toBe(title);
  });

  it("takes EPUB first, then MOBI marked as such, and the first text/plain entry", () => {
    const both = map({ formats: { "application/x-mobipocket-ebook": "https://f.test/a.mobi", "application/epub+zip": "https://f.test/a.epub" } });
    expect([both.epub, both.epubIsMobi]).toEqual(["https://f.test/a.epub", undefined]);
    const mobi = map({ formats: { "application/x-mobipocket-ebook": "https://f.test/a.mobi" } });
    expect([mobi.epub, mobi.epubIsMobi, mobi.txt]).toEqual(["https://f.test/a.mobi", true, null]);
    const txt = map({ formats: { "text/html": "https://f.test/a.html", "text/plain; charset=utf-8": "https://f.test/u.txt", "text/plain": "https://f.test/p.txt" } });
    expect([txt.epub, txt.txt]).toEqual([null, "https://f.test/u.txt"]);
  });

  it("maps the rest of the record and drops addresses that are not http(s)", () => {
    const b = map({
      id: 1342,
      authors: [{ name: "Austen, Jane" }, { name: "" }, {}],
      languages: ["en"],
      download_count: 12345,
      formats: { "image/jpeg": "https://f.test/c.jpg", "application/epub+zip": "javascript:alert(1)", "text/plain": "data:text/plain,x" },
    });
    expect(b).toMatchObject({
      id: "gutenberg:1342",
      authors: ["Austen, Jane"],
      languages: ["en"],
      downloads: 12345,
      cover: "https://f.test/c.jpg",
      epub: null,
      txt: null,
      readUrl: "https://pg.test/ebooks/1342",
      source: "gutenberg",
      sourceLabel: "古登堡",
    });
  });
});

describe("Open Library source", () => {
  it.each([
    ["top", () => openLibrarySource.top(), "/search.json?sort=editions&limit=24"],
    ["search", () => openLibrarySource.search("红楼 梦"), "/search.json?q=" + encodeURIComponent("红楼 梦") + "&limit=24"],
    ["chi", () => openLibrarySource.byCategory("chi"), "/search.json?language=chi&sort=editions&limit=24"],
    ["subject", () => openLibrarySource.byCategory("fiction"), "/search.json?subject=fiction&sort=editions&limit=24"],
  ])("%s asks %s", async (_n, run, path) => {
    replies["/search.json"] = { json: { docs: [] } };
    await run();
    expect(fake.requests).toEqual([path]);
  });

  it("maps docs in answer order, with covers only from cover_i and pages only from key", async () => {
    replies["/search.json"] = {
      json: {
        docs: [
          { key: "/works/OL1W", title: "Dream", author_name: ["Cao Xueqin"], language: ["chi", "eng"], ebook_count_i: 3, cover_i: 42, first_publish_year: 1791, subject: ["a", "b", "c", "d", "e"] },
          { author_name: ["Nobody"] },
        ],
      },
    };
    const { books, next } = await openLibrarySource.top();
    expect(next).toBeNull();
    expect(books[0]).toMatchObject({
      id: "openlibrary:/works/OL1W",
      title: "Dream",
      authors: ["Cao Xueqin"],
      languages: ["chi", "eng"],
      downloads: 3,
      cover: fake.origin + "/covers/b/id/42-M.jpg",
      epub: null,
      txt: null,
      readUrl: fake.origin + "/works/OL1W",
      year: 1791,
      subjects: ["a", "b", "c", "d"],
      sourceLabel: "开放图书馆",
    });
    expect(books[1]).toMatchObject({ title: "未知书名", cover: null, readUrl: null, downloads: 0 });
    expect(mapOpenLibraryDoc({ key: "/works/X", title: "t" }).readUrl).toBe(fake.origin + "/works/X");
  });
});

describe("built-in classics", () => {
  it("lists all 24 with Wikisource pages and searches title, author and subjects", async () => {
    const top = await wikisourceSource.top();
    expect(top.books).toHaveLength(24);
    expect(top.books[0]).toMatchObject({ id: "wikisource:0", title: "红楼梦", readUrl: "https://ws.test/wiki/" + encodeURIComponent("紅樓夢"), languages: ["zh"], year: 1791 });
    expect(top.books[8].authors).toEqual(["佚名"]);
    const poems = (await wikisourceSource.search(" 诗 ")).books.map((b) => b.title);
    expect(poems).toEqual(expect.arrayContaining(["诗经", "楚辞", "唐诗三百首", "宋词三百首"]));
    expect((await wikisourceSource.search("司马")).books.map((b) => b.title)).toEqual(["史记", "资治通鉴"]);
    expect((await wikisourceSource.byCategory("史学")).books.map((b) => b.title)).toEqual(["史记", "资治通鉴"]);
    const listed = async (cat: string) => (await wikisourceSource.byCategory(cat)).books.some((b) => b.title === "孙子兵法");
    expect(await Promise.all(wikisourceSource.categories.map((c) => listed(c.id)))).toEqual([true, false, false, false, false, false, false]);
  });
});

describe("combined search", () => {
  const source = (id: string, run: () => Promise<{ books: { title: string; authors: string[] }[] }>) =>
    ({ id, search: run }) as unknown as BookSource;
  const book = (title: string, authors: string[], src: string) => ({ title, authors, source: src });

  it("joins in source order, keeps the first of a repeated title and authors, and hides a failing source", async () => {
    const sources = [
      source("gutenberg", async () => ({ books: [book("Odyssey", ["Homer"], "g")] })),
      source("openlibrary", async () => ({ books: [book("Odyssey", ["Homer"], "o"), book("Odyssey", ["Homer", "X"], "o")] })),
      source("wikisource", () => Promise.reject(new Error("down"))),
    ];
    const all = await searchAllSources("odyssey", ["gutenberg", "openlibrary", "wikisource"], sources);
    expect(all.next).toBeNull();
    expect(all.books.map((b) => b.source)).toEqual(["g", "o"]);
    const some = await searchAllSources("odyssey", ["openlibrary"], sources);
    expect(some.books).toHaveLength(2);
  });

  it("keeps the fixed source order and falls back to Gutenberg for unknown ids", () => {
    expect(BOOK_SOURCES.map((s) => s.id)).toEqual(["gutenberg", "openlibrary", "wikisource"]);
    expect(sourceById("nope")).toBe(gutenbergSource);
    expect(sourceById("wikisource").label).toBe("维基文库·古籍");
  });
});

describe("network helpers", () => {
  const bytes = new TextEncoder().encode("第一章\n\n正文");

  it("fails a JSON fetch with the status, and with an abort error after its limit", async () => {
    replies["/x"] = { status: 500, json: {} };
    await expect(fetchJsonWithTimeout(fake.origin + "/x")).rejects.toThrow("HTTP 500");
    replies["/slow"] = { hang: true };
    await expect(fetchJsonWithTimeout(fake.origin + "/slow", 500)).rejects.toThrow(/abort/i);
  });

  const relayed = (path: string) => "/relay/raw?url=" + encodeURIComponent(fake.origin + path);

  // "relay" stands for the relay's address of the file
  it.each([
    ["direct 200", { direct: { body: bytes } }, "ok", ["direct"]],
    ["direct 404, relay 200", { direct: { status: 404 }, relay: { body: bytes } }, "ok", ["direct", "relay"]],
    ["direct 404, relay times out", { direct: { status: 404 }, relay: { hang: true } }, /abort/i, ["direct", "relay"]],
    ["both 404", { direct: { status: 404 }, relay: { status: 404 } }, "下载失败", ["direct", "relay"]],
  ] as [string, Record<string, FakeReply>, string | RegExp, string[]][])("%s", async (_name, table, outcome, asked) => {
    const path = (k: string) => (k === "relay" ? relayed("/f") : "/f");
    replies = Object.fromEntries(Object.entries(table).map(([k, v]) => [path(k), v]));
    const run = downloadBookFile(fake.origin + "/f", 2000);
    if (outcome === "ok") expect(new Uint8Array(await (await run).arrayBuffer())).toEqual(bytes);
    else await expect(run).rejects.toThrow(outcome);
    expect(fake.requests).toEqual(asked.map(path));
  });

  it("raises the relay's failure after a direct network error, and refuses files above the cap", async () => {
    setStoreEndpoints({ relay: "http://127.0.0.1:9" });
    try {
      await expect(downloadBookFile("http://127.0.0.1:9/book.epub", 2000)).rejects.toThrow();
    } finally {
      setStoreEndpoints({ relay: fake.origin + "/relay" });
    }
    replies["/big"] = { body: new Uint8Array(2048) };
    await expect(downloadBookFile(fake.origin + "/big", 2000, 1024)).rejects.toThrow("200 MB");
    expect(fake.requests).toEqual(["/big"]);
    await expect(downloadBookFile("javascript:alert(1)")).rejects.toThrow("下载失败");
  });
});
