import { describe, expect, it } from "vitest";
import { clipAtSentence, clipScene, closeSentence, normalizeCardText, normalizeQuotes, shortBookTitle, sourceLine, spaceLatinInCjk, splitSentences, stripListPrefix } from "./cardText";
import { cardGeometry, qrBox } from "./cardCanvas";
import { CARD_SIZES, CARD_THEME_CHOICES, CARD_THEMES, cardFontPair, themeOf } from "./cardTables";
import { CARD_PREF_DEFAULTS, cardOptionsOf, readCardPrefs, writeCardPref } from "./cardPrefs";

describe("card text clean-up", () => {
  it.each([
    ["He said 'OK' and it's fine", "He said “OK” and it's fine"],
    ["「一」和『二』", "“一”和“二”"],
    ['"a" "b" "c', "“a” “b” c"],
    ["没有引号", "没有引号"],
  ])("normalizeQuotes(%j)", (input, out) => expect(normalizeQuotes(input)).toBe(out));

  it.each([
    ["用ＡＩ读书", "用 AI 读书"],
    ["学习Python的本质", "学习 Python 的本质"],
    ["2024年", "2024年"],
  ])("spaceLatinInCjk(%j)", (input, out) => expect(spaceLatinInCjk(input)).toBe(out));

  it("cleans every text and list field of a record", () => {
    expect(normalizeCardText({ quote: "'好'", tags: ["用AI"], n: 3 })).toEqual({ quote: "“好”", tags: ["用 AI"], n: 3 });
  });

  it.each([
    ["金句3：人生很短", "人生很短"],
    ["要点 二、先做后想", "先做后想"],
    ["① 先做", "先做"],
    ["(2) 再说", "再说"],
    ["（十）再说", "再说"],
    ["1. 第一", "第一"],
    ["1.5倍速度", "1.5倍速度"],
    ["1.第一", "1.第一"],
    ["  普通句子  ", "普通句子"],
  ])("stripListPrefix(%j)", (input, out) => expect(stripListPrefix(input)).toBe(out));

  it.each([
    ["《原则》（精装版）", "原则"],
    ["", "读书笔记"],
    ["   ", "读书笔记"],
    ["一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二…"],
    ["人类简史：从动物到上帝", "人类简史"],
    ["思考 快与慢", "思考"],
    ["Thinking, Fast and Slow", "Thinking, Fa…"],
  ])("shortBookTitle(%j)", (input, out) => expect(shortBookTitle(input)).toBe(out));

  it.each([
    ["t", "12", "——《t》第 12 章"],
    ["t", "第三章 开端", "——《t》第三章"],
    ["t", "前言：为什么读书", "——《t》前言"],
    ["", "第12节", "——第 12 节"],
    ["t", "", ""],
    ["t", "一个很长很长很长很长很长很长的章节名", "——《t》一个很长很长很长很长很长很长…"],
  ])("sourceLine(%j, %j)", (book, chapter, out) => expect(sourceLine(book, chapter)).toBe(out));

  it("splits sentences and clauses, keeping closing marks", () => {
    expect(splitSentences("他说：“走吧。”  我们走了！然后呢")).toEqual(["他说：“走吧。”", "我们走了！", "然后呢"]);
    expect(splitSentences("先做，再想；最后。", true)).toEqual(["先做，", "再想；", "最后。"]);
  });

  it.each([
    ["短句。", 10, "短句。"],
    ["第一句话很短。第二句话比较长一些，还在继续说", 12, "第一句话很短。"],
    ["这是没有句号的一段话，但有逗号在后面，继续", 12, "这是没有句号的一段话…"],
    ["一二三四五六七八九十一二三四五", 10, "一二三四五六七八九十…"],
  ])("clipAtSentence(%j, %i)", (text, max, out) => expect(clipAtSentence(text, max)).toBe(out));

  it.each([
    ["走吧……", "走吧。"],
    ["这样做是不是对的", "这样做是不是对的？"],
    ["好！", "好！"],
    ["然后，", "然后。"],
    ["", ""],
  ])("closeSentence(%j)", (text, out) => expect(closeSentence(text)).toBe(out));

  it("clipScene drops the turn tail and closes the sentence", () => {
    expect(clipScene("他站在门口犹豫｜转机：她开了门", 30)).toBe("他站在门口犹豫。");
    expect(clipScene("第一段说完了。第二段还在说个不停没有结束", 12)).toBe("第一段说完了。");
  });
});

describe("card tables", () => {
  it.each([
    ["3:4", { pad: 54, gutter: 92, left: 146, right: 1096, width: 950, top: 414, bodyH: 720, ruleY: 1354, footerY: 1426 }, { x: 916, y: 1418, size: 180 }],
    ["1:1", { pad: 47, gutter: 80, left: 127, right: 953, width: 826, top: 281, bodyH: 469, ruleY: 893, footerY: 940 }, { x: 839, y: 911, size: 114 }],
  ])("geometry and QR box of %s", (ratio, geometry, box) => {
    const g = cardGeometry(ratio);
    expect(g).toMatchObject(geometry);
    expect(qrBox(g)).toEqual(box);
  });

  it("has two sizes, ten themes and their picker entries; unknown keys fall back", () => {
    expect(CARD_SIZES["3:4"]).toEqual({ w: 1242, h: 1660 });
    expect(CARD_SIZES["1:1"]).toEqual({ w: 1080, h: 1080 });
    expect(CARD_THEME_CHOICES.map((c) => c.label).join("")).toBe("墨白纸黄夜色蜜桃暮紫薄荷晚霞天青奶油胭脂");
    expect(CARD_THEME_CHOICES[3].swatch).toBe("linear-gradient(135deg,#FFE3EC,#FFC9D6)");
    expect(themeOf("nope")).toBe(CARD_THEMES.ink);
    expect(cardGeometry("2:3").w).toBe(1242);
    expect(cardFontPair("serif").meta).toBe(cardFontPair("sans").quote);
    expect(cardFontPair("round").quote).toContain("YuanTi SC");
  });

  it("remembers the card settings and derives the watermark from the signature", () => {
    const store = new Map<string, string>();
    const storage = { getItem: (k: string) => store.get(k) ?? null, setItem: (k: string, v: string) => void store.set(k, v) };
    expect(readCardPrefs(storage)).toEqual(CARD_PREF_DEFAULTS);
    writeCardPref("wm", "1", storage);
    writeCardPref("theme", "night", storage);
    expect(store.get("qm.card.wm")).toBe("1");
    const prefs = readCardPrefs(storage);
    expect(cardOptionsOf(prefs)).toMatchObject({ theme: "night", watermark: "Quillmar", brand: undefined, qr: undefined });
    expect(cardOptionsOf({ ...prefs, brand: " 小林 ", qr: " https://x.example " })).toMatchObject({ watermark: "小林", brand: "小林", qr: "https://x.example" });
  });
});
