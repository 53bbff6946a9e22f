// @vitest-environment jsdom
process.env.TZ = "Asia/Shanghai";
import { describe, expect, it } from "vitest";
import { AT, BOOKS, fakeRepo } from "./fixture";
import { collectAnnotations, describeScope } from "./collect";
import { buildAnnotationMarkdown } from "./markdown";
import { buildAnnotationJson } from "./json";
import { annotationHtmlBody, buildAnnotationHtml, buildPrintCss } from "./html";
import { cutPreview, previewAnnotationExport, printTitle } from "./exportAnnotations";
import { DEFAULT_PRINT_OPTIONS, loadPrintOptions, normalizePrintOptions, PRINT_OPTIONS_KEY, savePrintOptions } from "./printOptions";
import { dateStamp, escapeMarkdownLineStart, formatDateTime, locateMark } from "./text";

const NOW = AT + 60 * 60_000; // 10:05
const all = () => collectAnnotations(fakeRepo(), {}, NOW);
const none = () => collectAnnotations(fakeRepo([]), {}, NOW);

describe("Markdown", () => {
  it("writes the three books exactly", () => {
    expect(buildAnnotationMarkdown(all())).toBe(
      [
        "# Quillmar 批注导出",
        "",
        "- 导出时间：2026-03-07 10:05",
        "- 范围：全部书籍",
        "- 统计：划线 4 条（含笔记 1 条）、书签 1 条",
        "",
        "## 《PDF 书》 — 甲",
        "- 格式：pdf | 进度：42% | 添加于：2026-03-07 09:05",
        "",
        "### 划线 / 笔记",
        '1. 【笔记·黄色·P12】"第一句"  _(2026-03-07 09:15)_',
        "   - 笔记：我的想法",
        '2. 【划线·绿色·P4】"\\#不是标题"  _(2026-03-07 09:16)_',
        "",
        "## 《流式书》",
        "- 格式：epub | 添加于：2026-03-07 09:06",
        "",
        "### 划线 / 笔记",
        '1. 【划线·purple·段落 12】"\\1. 列表样\n\\- 第二行"  _(2026-03-07 09:17)_',
        '2. 【划线·红色·第二章】"章节里"  _(2026-03-07 09:18)_',
        "",
        "### 书签",
        "- 第 4 页：(未命名)  _(2026-03-07 09:19)_",
        "",
        "## 《空书》 — 丙",
        "- 格式：txt | 添加于：2026-03-07 09:07",
        "",
        "_本书暂无批注_",
        "",
      ].join("\n"),
    );
  });

  it("reads as three book headings and no stray heading or list from the texts", () => {
    const md = buildAnnotationMarkdown(all());
    expect(md.match(/^## /gm)).toHaveLength(3);
    expect(md.match(/^#{1,6} /gm)).toHaveLength(1 + 3 + 3);
    expect(md).not.toMatch(/^#不是标题/m);
    expect(md).not.toMatch(/^- 第二行/m);
  });

  it("with no book: the header block and the empty line, without a final line feed", () => {
    expect(buildAnnotationMarkdown(none())).toBe(
      "# Quillmar 批注导出\n\n- 导出时间：2026-03-07 10:05\n- 范围：全部书籍\n- 统计：划线 0 条（含笔记 0 条）、书签 0 条\n\n_没有可导出的书籍或批注_",
    );
  });

  it.each([
    ["#x", "\\#x"],
    ["-x", "\\-x"],
    ["1. x", "\\1. x"],
    [">x", "\\>x"],
    ["a\n*b\n`c", "a\n\\*b\n\\`c"],
    ["plain", "plain"],
  ])("escapes line starts: %j", (text, want) => {
    expect(escapeMarkdownLineStart(text)).toBe(want);
  });
});

describe("JSON", () => {
  it("has the documented keys; PDF pages from blockIdx + 1, blank notes kept, empty notes null", () => {
    const doc = JSON.parse(buildAnnotationJson(all()));
    expect(Object.keys(doc)).toEqual(["app", "exportedAt", "scope", "totals", "books"]);
    expect(doc).toMatchObject({ app: "Quillmar", exportedAt: NOW, scope: "全部书籍", totals: { marks: 4, notes: 1, bookmarks: 1 } });
    expect(Object.keys(doc.books[0])).toEqual(["id", "title", "author", "format", "progressRatio", "marks", "bookmarks"]);
    expect(doc.books[0].marks).toEqual([
      { text: "第一句", color: "yellow", note: "我的想法", createdAt: AT + 600_000, page: 12 },
      { text: "#不是标题", color: "green", note: "   ", createdAt: AT + 660_000, page: 4 },
    ]);
    expect(doc.books[1].marks[0]).toMatchObject({ text: "1. 列表样\n- 第二行", note: null, page: null });
    expect(doc.books[1].bookmarks).toEqual([{ page: 3, label: "", createdAt: AT + 840_000 }]);
    expect(doc.books.map((b: { progressRatio: unknown }) => b.progressRatio)).toEqual([0.424, 0.5, null]);
    expect(buildAnnotationJson(all())).toContain('\n  "app": "Quillmar"');
    expect(JSON.parse(buildAnnotationJson(none())).books).toEqual([]);
  });
});

describe("HTML", () => {
  const parse = (html: string) => new DOMParser().parseFromString(html, "text/html");

  it("has a table of contents for two or more books, sections, chips and notes", () => {
    const doc = parse(buildAnnotationHtml(all()));
    expect(doc.documentElement.lang).toBe("zh-CN");
    expect(doc.title).toBe("Quillmar 批注导出");
    expect([...doc.querySelectorAll(".toc-list a")].map((a) => [a.getAttribute("href"), a.textContent])).toEqual([
      ["#book-0", "《PDF 书》 — 甲"],
      ["#book-1", "《流式书》"],
      ["#book-2", "《空书》 — 丙"],
    ]);
    expect([...doc.querySelectorAll(".toc-count")].map((s) => s.textContent)).toEqual(["划线 2（含笔记 1）", "划线 2 · 书签 1", "划线 0"]);
    expect([...doc.querySelectorAll("section.book")].map((s) => s.id)).toEqual(["book-0", "book-1", "book-2"]);
    const chips = [...doc.querySelectorAll(".mark-item .chip")];
    expect(chips.map((c) => [c.className, c.textContent])).toEqual([
      ["chip yellow", "笔记·黄色·P12"],
      ["chip green", "划线·绿色·P4"],
      ["chip purple", "划线·purple·段落 12"],
      ["chip red", "划线·红色·第二章"],
    ]);
    expect(doc.querySelector(".mark-item")!.textContent).toBe("笔记·黄色·P12 “第一句” 2026-03-07 09:15我的想法");
    expect([...doc.querySelectorAll(".note")].map((n) => n.textContent)).toEqual(["我的想法"]);
    expect(doc.querySelector("#book-1 ul li")!.textContent).toBe("第 4 页：(未命名) 2026-03-07 09:19");
    expect(doc.querySelector("#book-2 .empty")!.textContent).toBe("本书暂无批注");
    expect(doc.querySelector("#book-0 .meta")!.textContent).toBe("格式：pdf \u00a0|\u00a0 进度：42% \u00a0|\u00a0 添加于：2026-03-07 09:05");
    expect(doc.querySelector(".pf-header .pf-title")!.textContent).toBe("Quillmar 批注导出");
    expect(doc.querySelector("body > .meta")!.textContent).toContain("划线 4（笔记 1）、书签 1");
  });

  it("one book: no table of contents, the running title names the book", () => {
    const e = collectAnnotations(fakeRepo(), { bookIds: ["p"] }, NOW);
    const doc = parse(buildAnnotationHtml(e));
    expect(doc.querySelector("nav.toc")).toBeNull();
    expect(doc.querySelector(".pf-title")!.textContent).toBe("《PDF 书》批注");
    expect(doc.querySelector(".pf-sub")!.textContent).toBe("单本书");
    expect(printTitle(e)).toBe("《PDF 书》批注 · 甲");
    expect(printTitle(all())).toBe("Quillmar 批注导出（3 本书）");
  });

  it("with no book: the empty line and no table of contents", () => {
    const doc = parse(buildAnnotationHtml(none()));
    expect(doc.querySelector("p.empty")!.textContent).toBe("没有可导出的书籍或批注");
    expect(doc.querySelector("nav.toc")).toBeNull();
  });

  it("shows markup from books, marks and colours as text, in the file and in the preview", () => {
    const books = [{ ...BOOKS[1], title: 'a"b<i>', author: "<script>x</script>" }];
    const marks = [
      { id: "x", bookId: "f", blockIdx: 0, start: 0, end: 1, text: "<img src=x onerror=alert(1)>", color: 'red" onclick="x', note: "<b>n</b>", createdAt: AT, chapter: "<b>x</b>" },
    ];
    const bookmarks = [{ id: "b", bookId: "f", page: 0, label: "<u>l</u>", createdAt: AT }];
    const e = collectAnnotations(fakeRepo(books, marks, bookmarks, []), {}, NOW);
    for (const html of [buildAnnotationHtml(e), (previewAnnotationExport(e, "html") as { html: string }).html]) {
      const doc = parse(html);
      expect(doc.querySelectorAll("script, img, b, u, i")).toHaveLength(0);
      expect(doc.querySelector("[onclick]")).toBeNull();
      expect(doc.querySelector("section h2")!.textContent).toBe('《a"b<i>》 — <script>x</script>');
      expect(doc.querySelector(".chip")!.textContent).toBe("笔记·red\" onclick=\"x·<b>x</b>");
      expect(doc.querySelector(".note")!.textContent).toBe("<b>n</b>");
    }
  });

  it("print CSS follows the options", () => {
    const on = buildPrintCss(DEFAULT_PRINT_OPTIONS);
    expect(on).toContain('content: "第 " counter(page) " 页 / 共 " counter(pages) " 页"');
    expect(on).toContain("break-before: page");
    expect(on).toContain("font-size: 14px");
    const off = buildPrintCss({ ...DEFAULT_PRINT_OPTIONS, pageNumbers: false, bookPerPage: false, fontSize: "lg", fontFamily: "kai" });
    expect(off).not.toContain("counter(page)");
    expect(off).not.toContain("section.book { break-before");
    expect(off).toContain("@page { size: A4; margin: 20mm 16mm 18mm; }");
    expect(off).toContain('body { font-family: "Kaiti SC", KaiTi, STKaiti, "Songti SC", serif; font-size: 16.5px; }');
    const bare = annotationHtmlBody(all(), { ...DEFAULT_PRINT_OPTIONS, header: false, footer: false });
    expect(bare).not.toContain("pf-header");
    expect(bare).not.toContain("pf-footer");
  });
});

describe("scope", () => {
  it.each([
    [{ bookIds: ["a"] }, "单本书"],
    [{ bookIds: ["a", "b"], since: 1 }, "指定 2 本"],
    [{ since: AT, until: AT + 1 }, "自定义时间范围"],
    [{ since: AT }, "最近更新（2026-03-07 09:05 起）"],
    [{ until: AT }, "全部书籍"],
    [{ bookIds: [] }, "全部书籍"],
    [{}, "全部书籍"],
  ])("%j reads %s", (scope, label) => {
    expect(describeScope(scope)).toBe(label);
  });

  it("keeps marks and bookmarks from since to until, both inclusive, and every book in scope", () => {
    const until = AT + 13 * 60_000;
    const e = collectAnnotations(fakeRepo(), { since: AT + 11 * 60_000, until }, NOW);
    expect(e.books.map((b) => [b.book.id, b.marks.map((m) => m.id), b.bookmarks.length])).toEqual([
      ["p", ["m2"], 0],
      ["f", ["m3", "m4"], 0],
      ["e", [], 0],
    ]);
    expect(e.totals).toEqual({ marks: 3, notes: 0, bookmarks: 0 });
    const cut = collectAnnotations(fakeRepo(), { until: until - 1 }, NOW);
    expect(cut.books[1].marks.map((m) => m.id)).toEqual(["m3"]);
    expect(collectAnnotations(fakeRepo(), { bookIds: ["f"] }, NOW).books.map((b) => b.book.id)).toEqual(["f"]);
  });
});

describe("helpers", () => {
  it("dates, stamps and locations", () => {
    expect(formatDateTime(Date.UTC(2026, 0, 2, 20, 3))).toBe("2026-01-03 04:03");
    expect(dateStamp(Date.UTC(2026, 0, 2, 20, 3))).toBe("20260103");
    expect(locateMark({ format: "pdf" }, { blockIdx: 4 })).toEqual({ chapter: "", page: 4, label: "第 5 页" });
    expect(locateMark({ format: "epub" }, { blockIdx: 4, chapter: " 一 " })).toEqual({ chapter: "一", label: "一" });
    expect(locateMark({ format: "epub" }, { blockIdx: 4 })).toEqual({ chapter: "", label: "段落 5" });
  });

  it("cuts a long preview at 4000 characters and names the length", () => {
    const cut = cutPreview("x".repeat(5000), 4000);
    expect(cut).toBe("x".repeat(4000) + "\n…（预览已截断，共 5000 字符）");
    expect(cutPreview("short", 4000)).toBe("short");
    expect(previewAnnotationExport(all(), "pdf").kind).toBe("html");
    expect(previewAnnotationExport(all(), "json", 10)).toEqual({ kind: "text", text: buildAnnotationJson(all()).slice(0, 10) + `\n…（预览已截断，共 ${buildAnnotationJson(all()).length} 字符）` });
  });

  it("print options are read field by field over the defaults", () => {
    const store = new Map<string, string>();
    const storage = { getItem: (k: string) => store.get(k) ?? null, setItem: (k: string, v: string) => void store.set(k, v) };
    expect(loadPrintOptions(storage)).toEqual(DEFAULT_PRINT_OPTIONS);
    store.set(PRINT_OPTIONS_KEY, "{not json");
    expect(loadPrintOptions(storage)).toEqual(DEFAULT_PRINT_OPTIONS);
    store.set(PRINT_OPTIONS_KEY, JSON.stringify({ fontSize: "xl", fontFamily: "hei", header: "no", footer: false, pageNumbers: 1 }));
    expect(loadPrintOptions(storage)).toEqual({ ...DEFAULT_PRINT_OPTIONS, fontFamily: "hei", footer: false });
    savePrintOptions({ ...DEFAULT_PRINT_OPTIONS, fontSize: "sm" }, storage);
    expect(JSON.parse(store.get(PRINT_OPTIONS_KEY)!)).toEqual({ ...DEFAULT_PRINT_OPTIONS, fontSize: "sm" });
    expect(normalizePrintOptions({ fontFamily: "toString" }).fontFamily).toBe("song");
  });
});
