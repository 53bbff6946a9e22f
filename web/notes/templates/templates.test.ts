import { describe, expect, it } from "vitest";
import type { AnnotationExport } from "../annotations/collect";
import type { BookMeta, Mark } from "../../store";
import { PLATFORM_TEMPLATE_DEFAULTS as DEFAULTS, renderPlatformTemplate, tagLine, templateById, type PlatformTemplateOptions } from "./templates";

const GENERATED = new Date(2026, 11, 15, 9, 5).getTime();
const mark = (i: number, over: Partial<Mark> = {}): Mark => ({ id: `m${i}`, bookId: "b", blockIdx: i, start: 0, end: 1, text: `第 ${i + 1} 句`, color: "yellow", note: "", createdAt: i, ...over });
const book = (id: string, title: string, author: string, marks: Mark[]) => ({
  book: { id, title, author } as BookMeta,
  progress: undefined,
  marks,
  bookmarks: [],
});
const exp = (...books: ReturnType<typeof book>[]): AnnotationExport => ({
  generatedAt: GENERATED,
  scopeLabel: "",
  books,
  totals: { marks: books.reduce((n, b) => n + b.marks.length, 0), notes: 0, bookmarks: 0 },
});
const opts = (o: Partial<PlatformTemplateOptions> = {}): PlatformTemplateOptions => ({ ...DEFAULTS, ...o });

describe("小红书 template", () => {
  it("writes the title, author, count, marks with notes and locations, and the tags", () => {
    const one = exp(book("b", "长夜", "某人", [mark(0, { note: " 想起了家 ", chapter: "第一章" }), mark(1, { text: "   " }), mark(2)]));
    expect(renderPlatformTemplate("xiaohongshu", one, opts())).toBe(
      [
        "📚 《长夜》读书笔记",
        "",
        "作者：某人",
        "共摘录 3 条划线",
        "",
        "────────",
        "",
        "✍️ 第 1 句",
        "💭 想起了家",
        "—— 长夜 · 第一章",
        "",
        "✍️ 第 3 句",
        "—— 长夜 · 段落 3",
        "",
        "────────",
        "",
        "#读书笔记 #书摘 #阅读",
      ].join("\n"),
    );
  });

  it("heads each book when there are several and says so when there is no mark", () => {
    const two = exp(book("a", "甲", "", [mark(0)]), book("b", "乙", "", [mark(1)]));
    const text = renderPlatformTemplate("xiaohongshu", two, opts({ showLocation: false, tags: [] }));
    expect(text).toBe(["📚 最近在读的书，划了这些", "", "共摘录 2 条划线", "", "────────", "", "【甲】", "", "✍️ 第 1 句", "", "【乙】", "", "✍️ 第 2 句", "", "────────"].join("\n"));
    expect(renderPlatformTemplate("xiaohongshu", exp(book("a", "甲", "", [])), opts({ tags: [] }))).toContain("（当前范围没有可导出的划线）\n────────");
  });

  it("cuts a text over 1000 characters to 976 and the notice", () => {
    const long = exp(book("b", "长", "", [mark(0, { text: "字".repeat(1500) })]));
    const text = renderPlatformTemplate("xiaohongshu", long, opts({ limitPerBook: 0 }));
    expect(text).toHaveLength(976 + 1 + "…（已按小红书 1000 字上限截断）".length);
    expect(text.endsWith("\n…（已按小红书 1000 字上限截断）")).toBe(true);
  });

  it("cuts a long title to 20 characters", () => {
    expect(renderPlatformTemplate("xiaohongshu", exp(), opts({ title: "一二三四五六七八九十一二三四五六七八九十多余" })).split("\n")[0]).toBe("📚 一二三四五六七八九十一二三四五六七八九十");
  });
});

describe("公众号 template", () => {
  it("quotes every line, adds notes, locations and the signature", () => {
    const one = exp(book("b", "长夜", "某人", [mark(0, { text: "上一行\n下一行", note: "记一笔", chapter: "序" })]));
    expect(renderPlatformTemplate("wechat", one, opts({ author: " 读书人 " }))).toBe(
      [
        "# 《长夜》读书笔记",
        "",
        "> 共 1 条划线 · 导出于 2026-12-15 09:05",
        "",
        "## 长夜",
        "*某人*",
        "",
        "> 上一行",
        "> 下一行",
        "",
        "**笔记**：记一笔",
        "",
        "<small>—— 序</small>",
        "",
        "---",
        "",
        "*读书人 · 用 Quillmar 整理*",
      ].join("\n"),
    );
  });
});

describe("template rows", () => {
  it.each<[number, number]>([
    [5, 5],
    [0, 12],
  ])("with %d per book a book of 12 marks gives %d in both templates", (limit, want) => {
    const twelve = exp(book("b", "书", "", Array.from({ length: 12 }, (_, i) => mark(i))));
    expect(renderPlatformTemplate("xiaohongshu", twelve, opts({ limitPerBook: limit })).match(/✍️/g)).toHaveLength(want);
    expect(renderPlatformTemplate("wechat", twelve, opts({ limitPerBook: limit })).match(/^> 第/gm)).toHaveLength(want);
  });

  it("takes the first row for an unknown id and cleans tags", () => {
    expect(templateById("douyin").id).toBe("xiaohongshu");
    expect(tagLine(["#读书笔记", " 书摘 ", "##"])).toBe("#读书笔记 #书摘");
  });
});
