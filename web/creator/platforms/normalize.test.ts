import { describe, expect, it } from "vitest";
import { BRAND_TAG } from "./brandTag";
import { cutAtSentenceEnd } from "./normalize";
import { resolvePoolQuote } from "./poolMatch";
import { getPlatform, normalizeForPlatform, PLATFORMS } from "./table";
import { POOL, pq } from "./testPool";

const note = (n: number) => "很".repeat(n);

describe("the platform table", () => {
  it("holds the eight platforms in tab order", () => {
    expect(PLATFORMS.map((p) => p.id)).toEqual(["xiaohongshu", "wechat", "zhihu", "weibo", "douyin", "toutiao", "jianshu", "douban"]);
  });

  it.each([
    ["", "xiaohongshu"],
    [undefined, "xiaohongshu"],
    ["twitter", "xiaohongshu"],
    ["zhihu", "zhihu"],
    ["douban", "douban"],
  ])("getPlatform(%j) is %s", (id, want) => {
    expect(getPlatform(id).id).toBe(want);
  });
});

describe("cutAtSentenceEnd", () => {
  it.each([
    ["exactly the limit stays whole", "一二三。四五六七八九", 10, "一二三。四五六七八九"],
    ["one more is cut after the last sentence end", "一二三。四五六七八九十", 10, "一二三。"],
    ["a line break counts as an end", "一二\n三四五六七八九十", 8, "一二\n"],
    ["so do ；and …", "一；二…三四五六七", 6, "一；二…"],
    ["the last end inside the limit wins", "一。二！三？四五六", 7, "一。二！三？"],
    ["an end just past the limit does not count", "一二三四五六。", 6, "一二三四五六"],
    ["no end: cut at the limit", "一二三四五六七八", 5, "一二三四五"],
    ["never inside a surrogate pair", "一二三四😀五", 5, "一二三四"],
  ])("%s", (_name, text, limit, want) => {
    expect(cutAtSentenceEnd(text, limit)).toBe(want);
  });
});

describe("resolvePoolQuote", () => {
  it.each([
    ["differs only in spaces and quotation marks", "「拖延 不是懒，是害怕做不好。」", POOL[0].text],
    ["curly and straight quotes", "“你越想控制结果，越容易失去行动的勇气”", POOL[1].text],
    ["a key of 8 or more inside a pool quote", "是在不想做的时候", POOL[2].text],
    ["a key of five characters never resolves", "拖延不是懒", null],
    ["a key of 6 or 7 only resolves when equal", "不想做的时候", null],
    ["a sentence not in the pool", "这是一句书里没有的话啊", null],
  ])("%s", (_name, sentence, want) => {
    expect(resolvePoolQuote(sentence, POOL)).toBe(want);
  });

  it("a six-character pool quote resolves when equal", () => {
    expect(resolvePoolQuote("「一二三四五六」", [pq("一二三四五六")])).toBe("一二三四五六");
  });
});

describe("normalizeForPlatform", () => {
  it("a reply that is not JSON still yields a complete copy from the pool", () => {
    const copy = normalizeForPlatform("xiaohongshu", null, "掌控习惯", POOL);
    expect(copy).toEqual({
      title: "拖延不是懒",
      body: POOL.map((q) => `「${q.text}」\n—— ${q.chapter}`).join("\n\n"),
      tags: ["读书笔记", "书摘", "阅读", BRAND_TAG],
      quotes: POOL.map((q) => q.text),
    });
  });

  it.each([
    ["a fallback title from a quote without pauses is cut to 20", "xiaohongshu", [pq("一二三四五六七八九十一二三四五六七八九十一二")], "一二三四五六七八九十一二三四五六七八九十"],
    ["an empty pool falls back to the book title", "wechat", [], "一本名字非常非常非常非常非常长的书啊啊啊"],
    ["微博 never has a title", "weibo", POOL, ""],
    ["豆瓣 never has a title", "douban", POOL, ""],
  ])("%s", (_name, id, pool, want) => {
    expect(normalizeForPlatform(id, { title: id === "weibo" || id === "douban" ? "模型给的标题" : "" }, "一本名字非常非常非常非常非常长的书啊啊啊啊啊", pool).title).toBe(want);
  });

  it.each([
    ["a body of exactly the limit stays whole", "weibo", `${note(100)}。${note(119)}`, `${note(100)}。${note(119)}`],
    ["one more character is cut after the last end", "weibo", `${note(100)}。${note(120)}`, `${note(100)}。`],
  ])("%s", (_name, id, body, want) => {
    expect(normalizeForPlatform(id, { body }, "书", POOL).body).toBe(want);
  });

  it.each([
    ["a title is cut to the platform's limit", "一二三四五六七八九十一二三四五六七八九十一", "一二三四五六七八九十一二三四五六七八九十"],
    ["an emoji across the limit is left out whole", "一二三四五六七八九十一二三四五六七八九😀", "一二三四五六七八九十一二三四五六七八九"],
  ])("%s", (_name, title, want) => {
    expect(normalizeForPlatform("douyin", { title }, "书", POOL).title).toBe(want);
  });

  it.each([
    ["a tag of 15 characters is dropped", ["一二三四五六七八九十一二三四五", "成长"], ["成长", BRAND_TAG]],
    ["a tag of 14 characters stays", ["一二三四五六七八九十一二三四"], ["一二三四五六七八九十一二三四", BRAND_TAG]],
    ["no usable tags: the row's defaults and the brand tag", ["", "#", 3], ["读书", "书单", "认知", BRAND_TAG]],
    ["nine distinct tags: the first seven and the brand tag", "abcdefghi".split(""), [..."abcdefg".split(""), BRAND_TAG]],
  ])("%s", (_name, tags, want) => {
    expect(normalizeForPlatform("wechat", { tags }, "书", POOL).tags).toEqual(want);
  });

  it.each([
    ["quotes whose first ten characters are used", ["她说：「你越想控制结果，越容易失去行动的勇气」"], [POOL[1].text]],
    ["no match: the whole pool", ["别的话"], POOL.map((q) => q.text)],
    ["not an array: the whole pool", "x", POOL.map((q) => q.text)],
  ])("%s", (_name, usedQuotes, want) => {
    expect(normalizeForPlatform("zhihu", { usedQuotes }, "书", POOL).quotes).toEqual(want);
  });

  it("keeps cards whose quotes resolve, the first of each quote, at most three", () => {
    const card = (quote: string, headline = "拖延背后 是恐惧", noteText = "你不是懒，只是怕自己 做得不够好") => ({ headline, quote, note: noteText });
    const copy = normalizeForPlatform("xiaohongshu", {
      cards: [
        card("  “拖延不是懒，是害怕做不好。”"),
        card("拖延不是懒，是害怕做不好。", "重复的引用"),
        card("书里没有这句话啊啊啊"),
        card(POOL[1].text, "短句"),
        card(POOL[1].text, "标题足够长", "太短了"),
        card(POOL[1].text),
        card(POOL[2].text),
        card(pq("多出来的一张卡片文字").text),
        "not a card",
      ],
    }, "书", [...POOL, pq("多出来的一张卡片文字")]);
    expect(copy.cards).toEqual([
      { headline: "拖延背后是恐惧", quote: POOL[0].text, note: "你不是懒，只是怕自己做得不够好" },
      { headline: "拖延背后是恐惧", quote: POOL[1].text, note: "你不是懒，只是怕自己做得不够好" },
      { headline: "拖延背后是恐惧", quote: POOL[2].text, note: "你不是懒，只是怕自己做得不够好" },
    ]);
  });

  it("has no cards field when no card survives", () => {
    expect(normalizeForPlatform("xiaohongshu", { cards: [{ headline: "一二三四", quote: "不在池里的句子啊", note: "一二三四五六七八" }] }, "书", POOL)).not.toHaveProperty("cards");
  });

  it.each([
    ["a note of 89 characters after removing whitespace is dropped", ` ${note(44)} \n${note(45)}`, undefined],
    ["a note of 90 stays", `${note(45)} ${note(45)}`, { quote: POOL[0].text, note: note(90) }],
  ])("digest: %s", (_name, noteText, want) => {
    expect(normalizeForPlatform("xiaohongshu", { digest: { quote: "拖延不是懒，是害怕做不好", note: noteText } }, "书", POOL).digest).toEqual(want);
  });

  it("drops a digest whose quote is not a pool sentence", () => {
    expect(normalizeForPlatform("xiaohongshu", { digest: { quote: "一句编出来的金句而已", note: note(120) } }, "书", POOL).digest).toBeUndefined();
  });
});

describe("every platform keeps its limits", () => {
  const long = { title: "题".repeat(40), body: `${"句".repeat(99)}。`.repeat(30), tags: Array.from({ length: 12 }, (_, i) => `标签${i}`) };
  it.each(PLATFORMS.map((p) => [p.name, p] as const))("%s", (_name, p) => {
    const copy = p.normalize(long, "书", POOL);
    expect(copy.title).toHaveLength(p.titleMax);
    expect(copy.body.length).toBeLessThanOrEqual(p.bodyMax);
    expect(copy.body.endsWith("。")).toBe(true);
    expect(copy.tags).toHaveLength(8);
    expect(copy.tags[7]).toBe(BRAND_TAG);
  });
});
