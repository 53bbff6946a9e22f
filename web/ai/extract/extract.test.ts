import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setPlatform, type BookFullText, type ChapterText } from "../../formats";
import { fixedSegments } from "../../formats/testkit/fakes";
import { analyzeBookStructure } from "./structure";
import { sentencesOf, standAloneIn, termCounts, trimTerm, usableSegmenter } from "./terms";

/** Longest-match segmentation over a small word list; other characters are single segments. */
function dictionarySegmenter(words: string[]) {
  const byLength = [...words].sort((a, b) => b.length - a.length);
  return (text: string) => {
    const out: { segment: string; index: number }[] = [];
    for (let i = 0; i < text.length; ) {
      const w = byLength.find((d) => text.startsWith(d, i)) ?? /^[\w'-]+/.exec(text.slice(i))?.[0] ?? text[i];
      out.push({ segment: w, index: i });
      i += w.length;
    }
    return fixedSegments(out);
  };
}

const book = (chapters: ChapterText[]): BookFullText => ({ text: chapters.map((c) => c.text).join("\n\n"), truncated: false, chapters });
const chapter = (title: string, text: string, blockIdx = 0): ChapterText => ({ title, level: 1, blockIdx, text });
const whole = (text: string): BookFullText => ({ text, truncated: false, chapters: [] });

let restore: () => void;
beforeEach(() => (restore = setPlatform({ segmentWords: null })));
afterEach(() => restore());

describe("extraction text steps", () => {
  it("cuts sentences after their marks, keeping the mark, with white space collapsed", () => {
    expect(sentencesOf("甲乙。 丙\n丁！why? 戊；；\n")).toEqual(["甲乙。", "丙 丁！", "why?", "戊；", "；"]);
  });

  it.each([
    ["是机会成本的", "机会成本"],
    ["所以", ""],
    ["的的的的机会的的的的", "的机会的"],
    ["这种", ""],
    [" 即为 ", ""],
  ])("trims %s to %s", (raw, trimmed) => {
    expect(trimTerm(raw)).toBe(trimmed);
  });

  it("takes a Chinese term as standing alone only where an occurrence has no Chinese neighbour", () => {
    const alone = standAloneIn("机会成本很高。「机会」难得，AI，的价值");
    expect([alone("机会成本"), alone("机会"), alone("AI"), alone("价值"), alone("成本很")]).toEqual([false, true, true, false, false]);
  });

  it("counts, without a segmenter, English words first, then Chinese pieces that stand alone", () => {
    const text = "机会成本。机会成本很高。机会成本！Trade-off and AI trade-off。成本。";
    expect(termCounts(text)).toEqual([
      ["成本", 4],
      ["机会成本", 3],
      ["trade-off", 2],
    ]);
  });

  it("counts segments with a segmenter that knows words: 2 to 8 Chinese characters and words of 3 letters", () => {
    setPlatform({ segmentWords: dictionarySegmenter(["稀缺性", "机会成本", "市场失灵", "很高", "机会"]) });
    expect(usableSegmenter()).not.toBeNull();
    expect(termCounts("机会成本很高，机会成本 AI go2 3d x-ray 机会。")).toEqual([
      ["机会成本", 2],
      ["很高", 1],
      ["go2", 1],
      ["x-ray", 1],
      ["机会", 1],
    ]);
  });

  it("does not use a segmenter that splits the sample into short pieces", () => {
    setPlatform({ segmentWords: dictionarySegmenter(["机会", "成本"]) });
    expect(usableSegmenter()).toBeNull();
  });
});

const DEFINED = "机会成本是指放弃的最高价值。";

describe("analyzeBookStructure: concepts", () => {
  it("keeps a defined term with two mentions, its definition stripped only of white space, commas, colons, 是 and 的", () => {
    const s = analyzeBookStructure(book([chapter("第一章", `${DEFINED}人人都有机会成本。`, 3), chapter("第二章", "效用很高。", 9)]));
    expect(s.concepts).toHaveLength(1);
    expect(s.concepts[0]).toEqual({
      term: "机会成本",
      definition: "指放弃的最高价值。",
      mentions: 2,
      firstChapter: "第一章",
      firstBlockIdx: 3,
      chapters: ["第一章"],
      sample: DEFINED,
      confidence: 0.35 + (2 / 12) * 0.4 + 0.25,
    });
  });

  it.each([
    ["defined in capitals, mentioned in any case", "GDP是指国内生产总值的简称。Gdp 增长放缓。", "GDP", 2, "指国内生产总值的简称。"],
    ["counted in lower case, written capitalised", "「Nudge」。".repeat(6), "nudge", 6, ""],
  ])("finds an English term %s", (_, text, term, mentions, definition) => {
    expect(analyzeBookStructure(whole(text)).concepts.map((c) => [c.term, c.mentions, c.definition])).toEqual([[term, mentions, definition]]);
  });

  it("never makes a concept of a term mentioned once", () => {
    expect(analyzeBookStructure(whole(DEFINED)).concepts).toEqual([]);
  });

  it("drops a term that a longer kept term begins with, and a short one it contains, but keeps a contained 4-character term", () => {
    const text = [
      "机会成本理论是指解释选择代价的学说。",
      "机会成本理论很重要。",
      DEFINED,
      "成本是指付出的全部代价。",
      "成本曲线是指成本随产量变化的曲线。",
      "机会成本曲线是指机会成本的变化轨迹。",
      "机会成本曲线向上。",
    ].join("");
    const terms = analyzeBookStructure(whole(text)).concepts.map((c) => c.term);
    expect(terms.sort()).toEqual(["成本曲线", "机会成本曲线", "机会成本理论"].sort());
  });

  it("orders defined concepts first, then by confidence and mentions, and keeps the limit", () => {
    const counted = Array.from({ length: 8 }, () => "「边际效用」。").join("");
    const s = analyzeBookStructure(whole(`${counted}${DEFINED}机会成本处处可见。`), { conceptLimit: 2 });
    expect(s.concepts.map((c) => [c.term, c.definition !== "", c.mentions])).toEqual([
      ["机会成本", true, 2],
      ["边际效用", false, 8],
    ]);
    expect(analyzeBookStructure(whole(`${counted}${DEFINED}机会成本处处可见。`), { conceptLimit: 1 }).concepts).toHaveLength(1);
  });
});

describe("analyzeBookStructure: relations", () => {
  const defs = "通货膨胀是指物价持续上涨的现象。通货膨胀到处都有。失业率是指失业人口所占的比例。";
  it.each([
    ["导致", "通货膨胀加剧导致失业率上升。", [["通货膨胀", "失业率", "cause"]]],
    [
      "导致 and 如果 … 那么",
      "如果通货膨胀加剧导致成本上升，那么失业率会提高。",
      [
        ["通货膨胀", "失业率", "cause"],
        ["通货膨胀", "失业率", "condition"],
      ],
    ],
    ["例如, from the first in concept order", "例如失业率高时通货膨胀低。", [["通货膨胀", "失业率", "example"]]],
    ["因为 … 所以", "因为通货膨胀，所以失业率变化。", [["通货膨胀", "失业率", "cause"]]],
    ["contrast around 却", "通货膨胀上升却让失业率下降。", [["通货膨胀", "失业率", "contrast"]]],
    ["sequence 先 … 再", "政府先压住通货膨胀，再处理失业率。", [["通货膨胀", "失业率", "sequence"]]],
    ["sequence before 接着", "通货膨胀出现接着失业率上升。", [["通货膨胀", "失业率", "sequence"]]],
    ["no cue", "通货膨胀与失业率并存。", []],
  ])("%s", (_, sentence, expected) => {
    const s = analyzeBookStructure(whole(defs + sentence));
    expect(s.concepts.map((c) => c.term)).toEqual(["通货膨胀", "失业率"]);
    expect(s.relations.map((r) => [r.from, r.to, r.kind])).toEqual(expected);
    for (const r of s.relations) expect(r).toMatchObject({ evidence: sentence, chapter: "全文", confidence: 0.5 });
  });

  it("keeps one relation per pair and kind, and at most the limit", () => {
    const s = analyzeBookStructure(whole(`${defs}通货膨胀加剧导致失业率上升。通货膨胀再次导致失业率上升。例如失业率和通货膨胀。`), { relationLimit: 1 });
    expect(s.relations.map((r) => r.kind)).toEqual(["cause"]);
    expect(analyzeBookStructure(whole(`${defs}通货膨胀加剧导致失业率上升。通货膨胀再次导致失业率上升。`)).relations).toHaveLength(1);
  });
});

describe("analyzeBookStructure: emphases and outline", () => {
  it("gives no emphases for a book without chapters", () => {
    const s = analyzeBookStructure(whole(`「复利效应」。「复利效应」。「复利效应」。${DEFINED}机会成本。`));
    expect(s.emphases).toEqual([]);
    expect(s.outline.map((o) => o.title)).toEqual(["全文"]);
    expect(s.stats).toMatchObject({ chapters: 1, concepts: 1 });
  });

  it("keeps phrases of two chapters, heading phrases first, and drops a short phrase a longer kept one contains", () => {
    const s = analyzeBookStructure(
      book([
        chapter("复利效应 入门", "「复利效应」。「复利效应」。「复利」。「长期主义」。"),
        chapter("复利效应 进阶", "「复利效应」。「复利」。「长期主义」。「长期主义」。"),
        chapter("尾声", "「长期主义」。"),
      ]),
    );
    expect(s.emphases).toEqual([
      { phrase: "复利效应", count: 3, chapters: ["复利效应 入门", "复利效应 进阶"], asHeading: true },
      { phrase: "长期主义", count: 4, chapters: ["复利效应 入门", "复利效应 进阶", "尾声"], asHeading: false },
    ]);
  });

  it("outlines each chapter with topics, concept terms, length and a gist cut to 80 characters", () => {
    const long = `${"很".repeat(90)}。`;
    const s = analyzeBookStructure(book([chapter("一", `${DEFINED}机会成本。「稀缺」「稀缺」。`, 0), chapter("二", long, 5)]), { title: "经济学" });
    expect(s.title).toBe("经济学");
    expect(s.outline[0]).toEqual({ title: "一", level: 1, blockIdx: 0, topics: ["机会成本", "稀缺"], keyConcepts: ["机会成本"], chars: 28, gist: DEFINED });
    expect(s.outline[1].gist).toBe(`${"很".repeat(80)}…`);
    expect(s.outline[1].keyConcepts).toEqual([]);
    expect(analyzeBookStructure(whole("")).title).toBe("未命名");
  });
});
