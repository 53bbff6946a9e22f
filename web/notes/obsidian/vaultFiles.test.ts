process.env.TZ = "Asia/Shanghai";
import { describe, expect, it } from "vitest";
import type { BookMeta, Mark } from "../../store";
import { collectAnnotations } from "../annotations/collect";
import { AT, BOOKS, MARKS, fakeRepo } from "../annotations/fixture";
import { DEFAULT_NOTE_TEMPLATE, DEFAULT_OBSIDIAN_OPTIONS, loadObsidianOptions, OBSIDIAN_OPTIONS_KEY, saveObsidianOptions, type ObsidianOptions } from "./options";
import { fillTemplate, obsidianVariables, toTag, unknownTemplateVars, wikiLink } from "./template";
import { buildObsidianFiles } from "./vaultFiles";
import { yamlList, yamlString } from "./yaml";
import { frontMatter, parseYamlDocuments } from "./yamlCheck";

const NOW = AT + 60 * 60_000; // 10:05
const MIN = 60_000;
const opts = (patch: Partial<ObsidianOptions> = {}): ObsidianOptions => ({ ...DEFAULT_OBSIDIAN_OPTIONS, ...patch });
const exportOf = (books: BookMeta[], marks: Mark[] = MARKS, bookIds?: string[]) =>
  collectAnnotations(fakeRepo(books, marks), bookIds ? { bookIds } : {}, NOW);
const book = (id: string, title: string, extra: Partial<BookMeta> = {}): BookMeta => ({
  id, title, author: "", format: "epub", size: 1, pageCount: 0, cover: null, addedAt: AT, lastReadAt: null, sourceRef: id, ...extra,
});
const mark = (id: string, bookId: string, i: number, extra: Partial<Mark> = {}): Mark => ({
  id, bookId, blockIdx: i, start: 0, end: 1, text: `第 ${i + 1} 句`, color: "yellow", note: "", createdAt: AT + i * MIN, ...extra,
});

describe("buildObsidianFiles", () => {
  it("defaults, one book with two marks: the index page and the annotation note, exactly", () => {
    const files = buildObsidianFiles(exportOf(BOOKS, MARKS, ["p"]), opts());
    expect(files.map((f) => f.path)).toEqual(["Quillmar/PDF 书.md", "Quillmar/批注/PDF 书-批注.md"]);
    expect(files[0].content).toBe(
      [
        "---",
        'title: "PDF 书"',
        'author: "甲"',
        'format: "pdf"',
        "progress: 42",
        'added: "2026-03-07 09:05"',
        'tags: ["Quillmar", "书籍"]',
        "---",
        "",
        "# 《PDF 书》",
        "",
        "作者：甲",
        "",
        "- 划线：2 条",
        "- 笔记：1 条",
        "- 书签：0 条",
        "",
        "## 批注索引",
        "",
        "- #笔记 第一句… — #第-12-页",
        "- #划线 #不是标题… — #第-4-页",
        "",
      ].join("\n"),
    );
    expect(files[1].content).toBe(
      [
        "---",
        'title: "PDF 书 · 批注"',
        'book: "PDF 书"',
        'author: "甲"',
        'exported: "2026-03-07 10:05"',
        'tags: ["Quillmar", "批注"]',
        "---",
        "",
        "# 《PDF 书》批注",
        "",
        "归属：[[PDF 书]]",
        "",
        "## 划线与笔记",
        "",
        "### 1. 第 12 页",
        "",
        "> [!quote] 划线",
        "> 第一句",
        "",
        "我的想法",
        "",
        "<!-- 书名：PDF 书 | 位置：第 12 页 | 时间：2026-03-07 09:15 | 标签：#划线 #笔记 -->",
        "",
        "### 2. 第 4 页",
        "",
        "> [!quote] 划线",
        "> #不是标题",
        "",
        "",
        "",
        "<!-- 书名：PDF 书 | 位置：第 4 页 | 时间：2026-03-07 09:16 | 标签：#划线 -->",
        "",
      ].join("\n"),
    );
  });

  it("chapter links head marks with a chapter; bookmarks and an extra front matter in the annotation note", () => {
    const [, note] = buildObsidianFiles(exportOf(BOOKS, MARKS, ["f"]), opts({ extraFrontmatter: "\n  source: 微信读书\n" }));
    expect(note.content).toContain('tags: ["Quillmar", "批注"]\nsource: 微信读书\n---\n');
    expect(note.content).toContain("### 1. 段落 12\n");
    expect(note.content).toContain("### [[流式书#第二章]]\n");
    expect(note.content).toContain("## 书签\n\n- 第 4 页：(未命名) _(2026-03-07 09:19)_\n");
    const off = buildObsidianFiles(exportOf(BOOKS, MARKS, ["f"]), opts({ chapterLinks: false }))[1];
    expect(off.content).toContain("### 2. 第二章\n");
  });

  it("one file per mark: 001 to 012 in the book's folder, and a mark-less book still gets its annotation note", () => {
    const books = [book("a", "十二条"), book("z", "空")];
    const marks = Array.from({ length: 12 }, (_, i) => mark("m" + i, "a", i, i === 0 ? { text: "", chapter: "序", note: "n", color: "green" } : {}));
    const files = buildObsidianFiles(exportOf(books, marks), opts({ oneFilePerNote: true, bookIndexPages: false }));
    expect(files.map((f) => f.path)).toEqual([
      "Quillmar/批注/十二条/001-note.md",
      ...Array.from({ length: 11 }, (_, i) => `Quillmar/批注/十二条/${String(i + 2).padStart(3, "0")}-第 ${i + 2} 句.md`),
      "Quillmar/批注/空-批注.md",
    ]);
    expect(files[0].content).toBe(
      [
        "---",
        'title: ""',
        'book: "十二条"',
        'author: ""',
        'location: "序"',
        'chapter: "序"',
        'color: "绿色"',
        'created: "2026-03-07T01:05:00.000Z"',
        'tags: ["Quillmar", "划线", "笔记"]',
        "---",
        "",
        fillTemplate(DEFAULT_NOTE_TEMPLATE, obsidianVariables(exportOf(books, marks).books[0], marks[0], 0)),
        "",
      ].join("\n"),
    );
    expect(files[12].content).toContain("_本书暂无批注_");
  });

  it("no books: the single eight-line note", () => {
    const files = buildObsidianFiles(exportOf([]), opts());
    expect(files).toEqual([
      { path: "Quillmar/Quillmar-导出.md", content: '---\ntitle: "Quillmar 导出"\ntags: ["Quillmar"]\n---\n\n# Quillmar 导出\n\n_没有可导出的书籍或批注_\n' },
    ]);
  });

  it.each([
    ["a title of dots", ["...", ".."], ["untitled", "untitled (2)"]],
    ["slashes and colons", ["a/b", "问:答?"], ["a_b", "问_答_"]],
    ["the same title twice, also after cleaning or in another case", ["同名", "同名", "同名 ", "Abc", "ABC"], ["同名", "同名 (2)", "同名 (3)", "Abc", "ABC (2)"]],
    ["link syntax", ["A#B|C [x]^"], ["A_B_C _x__"]],
    ["control characters", ["x\u0001y\nz"], ["x_y_z"]],
  ])("hostile titles (%s) stay inside their folders and never overwrite each other", (_, titles, names) => {
    const books = titles.map((t, i) => book("b" + i, t));
    const marks = books.map((b, i) => mark("m" + i, b.id, 0));
    const files = buildObsidianFiles(exportOf(books, marks), opts({ oneFilePerNote: true }));
    const indexes = files.filter((f) => !f.path.startsWith("Quillmar/批注/")).map((f) => f.path);
    expect(indexes).toEqual(names.map((n) => `Quillmar/${n}.md`));
    expect(new Set(files.map((f) => f.path)).size).toBe(files.length);
    for (const f of files) expect(f.path.split("/").every((p) => p !== "" && p !== "." && p !== "..")).toBe(true);
  });

  // PyYAML runs in its own process: a busy machine can take its time starting it
  it("front matter parses back to the original texts, whatever the title holds", { timeout: 60_000 }, () => {
    const titles = ['带"引号"的书', "两行\n标题", "回车\r标题", "冒号: 标题", "- 开头是横线", "制表\t与\u0001控制\u007f字符", "反斜杠 \\n 不是换行", "行分隔\u2028与\u0085", "#注释样"];
    const books = titles.map((t, i) => book("b" + i, t, { author: t }));
    const marks = books.map((b, i) => mark("m" + i, b.id, 0, { text: b.title, chapter: b.title }));
    const files = buildObsidianFiles(exportOf(books, marks), opts({ oneFilePerNote: true }));
    const parsed = parseYamlDocuments(files.map((f) => frontMatter(f.content))) as Record<string, unknown>[];
    const index = parsed.filter((_, i) => !files[i].path.startsWith("Quillmar/批注/"));
    const notes = parsed.filter((_, i) => files[i].path.startsWith("Quillmar/批注/"));
    expect(index.map((d) => d.title)).toEqual(titles);
    expect(index.map((d) => d.author)).toEqual(titles);
    expect(notes.map((d) => d.book)).toEqual(titles);
    expect(notes.map((d) => d.chapter)).toEqual(titles);
    expect(notes[0].tags).toEqual(["Quillmar", "划线"]);
  });

  it("links name files that exist: a cleaned or numbered name carries the title as its shown text", () => {
    const books = [book("a", "问:答"), book("b", "问:答"), book("c", "平常")];
    const marks = [mark("m1", "a", 0, { chapter: "第#1章" }), mark("m2", "b", 0), mark("m3", "c", 0, { chapter: "一" })];
    const files = buildObsidianFiles(exportOf(books, marks), opts());
    const names = new Set(files.map((f) => f.path.replace(/^Quillmar\//, "").replace(/\.md$/, "")));
    const links = files.flatMap((f) => [...f.content.matchAll(/\[\[([^\]|#]+)(?:#[^\]|]*)?(?:\|[^\]]*)?\]\]/g)].map((m) => m[1]));
    expect(links.length).toBe(5);
    for (const l of links) expect(names.has(l)).toBe(true);
    expect(files[1].content).toContain("归属：[[问_答|问:答]]");
    expect(files[1].content).toContain("### [[问_答#第 1章|问:答 > 第#1章]]");
    expect(files[3].content).toContain("归属：[[问_答 (2)|问:答]]");
    expect(files[5].content).toContain("### [[平常#一]]");
  });
});

describe("template and text helpers", () => {
  const vars = { quote: "Q", note: "{{note}}", "a.b": "AB" };
  it.each([
    ["{{ quote }}", "Q"],
    ["{{quote}}/{{  quote}}", "Q/Q"],
    ["{{foo}}", "{{foo}}"],
    ["{{a.b-c}}", "{{a.b-c}}"],
    ["{{a.b}}", "AB"],
    ["{{note}}", "{{note}}"],
    ["{{constructor}} {{toString}}", "{{constructor}} {{toString}}"],
    ["{{ quote ", "{{ quote "],
  ])("fillTemplate %j → %j", (template, want) => {
    expect(fillTemplate(template, vars)).toBe(want);
  });

  it("unknownTemplateVars: names that are no variables, once each, in order of first use", () => {
    expect(unknownTemplateVars("{{b}} {{quote}} {{a}} {{ b }} {{constructor}}", vars)).toEqual(["b", "a", "constructor"]);
  });

  it("the fifteen variables of a mark", () => {
    const e = exportOf(BOOKS, MARKS);
    expect(Object.keys(obsidianVariables(e.books[0], e.books[0].marks[0], 0))).toEqual([
      "quote", "note", "book", "author", "chapter", "chapterLink", "location", "page", "blockIdx", "color", "tags", "date", "dateISO", "index", "colorLabel",
    ]);
    expect(obsidianVariables(e.books[0], e.books[0].marks[0], 0)).toMatchObject({ page: "12", blockIdx: "12", author: "甲", colorLabel: "黄色", chapterLink: "[[PDF 书]]" });
    expect(obsidianVariables(e.books[1], e.books[1].marks[0], 0)).toMatchObject({ page: "", author: "未知", colorLabel: "purple", index: "1" });
  });

  it.each([
    ["第 3 页", "#第-3-页"],
    ["  a  b\tc ", "#a-b-c"],
    ["C++ / Go!", "#C-/-Go"],
    ["x_y-z", "#x_y-z"],
  ])("toTag %j → %j", (text, want) => {
    expect(toTag(text)).toBe(want);
  });

  it("yamlString and yamlList", () => {
    expect(yamlString('a"b\\c\nd\re\tf\u0001')).toBe('"a\\"b\\\\c\\nd\\re\\tf\\x01"');
    expect(yamlString(undefined)).toBe('""');
    expect(yamlList([])).toBe("[]");
    expect(yamlList(["a", "b"])).toBe('["a", "b"]');
    expect(wikiLink("T", "T")).toBe("[[T]]");
  });

  it("options: stored values merge over the defaults; unreadable ones give the defaults", () => {
    const store = new Map<string, string>();
    const storage = { getItem: (k: string) => store.get(k) ?? null, setItem: (k: string, v: string) => void store.set(k, v) };
    expect(loadObsidianOptions(storage)).toEqual(DEFAULT_OBSIDIAN_OPTIONS);
    store.set(OBSIDIAN_OPTIONS_KEY, '{"oneFilePerNote":true,"noteTemplate":7}');
    expect(loadObsidianOptions(storage)).toEqual({ ...DEFAULT_OBSIDIAN_OPTIONS, oneFilePerNote: true });
    store.set(OBSIDIAN_OPTIONS_KEY, "{broken");
    expect(loadObsidianOptions(storage)).toEqual(DEFAULT_OBSIDIAN_OPTIONS);
    saveObsidianOptions(opts({ chapterLinks: false }), storage);
    expect(JSON.parse(store.get(OBSIDIAN_OPTIONS_KEY)!).chapterLinks).toBe(false);
  });
});
