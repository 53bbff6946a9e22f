import { describe, expect, it } from "vitest";
import { buildAnkiFiles, buildCardsJson, buildCardsMarkdown, buildObsidianCards, parseCardsJson } from "./files";
import { mergeCards } from "./make";
import { reviewStats } from "./schedule";
import { card } from "./testkit";

const qa = card({ id: "q", front: "为什么\t要复盘？", back: "为了\r\n改进", tags: ["原则", "方法"], chapter: "第一章", source: "复盘是为了改进" });
const cloze = card({ id: "z", kind: "cloze", front: "痛苦 + ______ = 进步", back: "反思", source: "痛苦加反思等于进步", tags: ["原则"] });

describe("Anki files", () => {
  it("a Basic and a Cloze file with their headers; tabs and line breaks written safely; LF at every line end", () => {
    const files = buildAnkiFiles([qa, cloze], "原则: 生活 / 工作?");
    expect(files.map((f) => [f.name, f.mime])).toEqual([
      ["原则_生活_工作_-basic.txt", "text/tab-separated-values"],
      ["原则_生活_工作_-cloze.txt", "text/tab-separated-values"],
    ]);
    expect(files[0].content).toBe("#separator:tab\n#html:false\n#deck:原则: 生活 / 工作?\n#notetype:Basic\n#columns:Front\tBack\tTags\n为什么 要复盘？\t为了<br>改进\t原则 方法\n");
    expect(files[1].content.split("\n").slice(3)).toEqual(["#notetype:Cloze", "#columns:Text\tExtra\tTags", "痛苦 + {{c1::反思}} = 进步\t痛苦加反思等于进步\t原则", ""]);
  });

  it("a book with only question cards gives a single -basic.txt file; the deck name is cut to 40 characters", () => {
    const files = buildAnkiFiles([qa], "长".repeat(50));
    expect(files.map((f) => f.name)).toEqual(["长".repeat(40) + "-basic.txt"]);
    expect(buildAnkiFiles([])).toEqual([]);
  });
});

describe("Obsidian, Markdown and JSON", () => {
  it("Obsidian cards grouped by chapter, cloze gaps in braces, the source as a comment", () => {
    const text = buildObsidianCards([qa, cloze, card({ id: "s", front: "a", back: "b", chapter: "第一章", source: "x --> y" })], "原则", Date.UTC(2026, 0, 2));
    expect(text).toBe(
      [
        "---", "title: 原则 复习卡片", "tags: [quillmar, flashcards]", "generated: 2026-01-02T00:00:00.000Z", "cards: 3", "---", "",
        "# 原则 复习卡片", "",
        "## 第一章", "", "为什么\t要复盘？::为了 改进", "<!-- 原文：复盘是为了改进 -->", "a::b", "<!-- 原文：x -- > y -->", "",
        "## 未归章", "", "痛苦 + {{反思}} = 进步", "<!-- 原文：痛苦加反思等于进步 -->", "",
      ].join("\n"),
    );
  });

  it("Markdown with the counts, questions and numbered gaps, or the empty lines", () => {
    const md = buildCardsMarkdown([qa, cloze], "原则", reviewStats([qa, cloze], 0));
    expect(md).toContain("> 共 2 张（问答 1 · 填空 1）· 我的划线 0 张 · 待复习 2 张");
    expect(md).toContain("Q: 为什么\t要复盘？\nA: 为了\r\n改进\n> 原文：复盘是为了改进\n\n## 填空卡片\n\n1. 痛苦 + ______ = 进步（反思）");
    const empty = buildCardsMarkdown([], "原则", reviewStats([], 0));
    expect(empty).toContain("_没有问答卡片_");
    expect(empty).toContain("_没有填空卡片_");
  });

  it("JSON keeps every field and reads back; importing it twice adds nothing the second time", () => {
    const json = buildCardsJson([qa, cloze], "原则", 7);
    expect(JSON.parse(json)).toMatchObject({ format: "quillmar-cards", version: 1, bookTitle: "原则", exportedAt: 7, count: 2 });
    expect(json).toContain('\n  "format"');
    const back = parseCardsJson(json)!;
    expect(back).toEqual([qa, cloze]);
    const once = mergeCards([], back);
    expect(mergeCards(once.cards, back).added).toBe(0);
  });

  it.each([
    ["not JSON", "{"],
    ["another format", JSON.stringify({ format: "other", cards: [] })],
    ["cards not a list", JSON.stringify({ format: "quillmar-cards", cards: {} })],
    ["a card without text front", JSON.stringify({ format: "quillmar-cards", cards: [{ id: "a", front: 1, back: "b", kind: "qa" }] })],
    ["a card of an unknown kind", JSON.stringify({ format: "quillmar-cards", cards: [{ id: "a", front: "f", back: "b", kind: "x" }] })],
    ["null", "null"],
  ])("refuses %s", (_n, text) => {
    expect(parseCardsJson(text)).toBeNull();
  });
});
