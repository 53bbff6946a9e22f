import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { approximateContext } from "./approx";
import { applyKinsoku, breakLines } from "./breakLines";
import { charOffsets, lineHasGlue, makeMeasurer, measuredFontCount, measurerFor, textWidth } from "./measure";
import { fallbackSegments, segmentTogether, segmentWords, wordSegments } from "./segment";
import { setPlatform, type SegmentWords, type WordSegments } from "../platform";
import { knownBreakBefore } from "./chars";
import { fixedSegments, installFakePlatform, type FakePlatform } from "../testkit/fakes";

const SIZE = 20;
let fake: FakePlatform;
let ctx: ReturnType<typeof approximateContext>;
beforeEach(() => {
  fake = installFakePlatform();
  ctx = approximateContext();
  ctx.font = `400 ${SIZE}px serif`;
});
afterEach(() => fake.restore());

const lines = (text: string, width: number, indent = 0, depth = 3) =>
  breakLines(ctx, text, width, indent, SIZE, depth).map((l) => l.text);
const measure = () => measurerFor(ctx, ctx.font);

describe("kinsoku", () => {
  it("hands an opening mark that would end a line to the next line", () => {
    // 中文中文“ fits 100 px (4 × 20 + 10); the opening quote may not end the line.
    expect(lines("中文中文“中文中文", 100)).toEqual(["中文中文", "“中文中文"]);
  });

  it("moves a glyph on when a line that took an opening mark no longer fits", () => {
    expect(lines("甲乙丙丁“戊己庚辛壬癸", 100)).toEqual(["甲乙丙丁", "“戊己庚辛", "壬癸"]);
  });

  it("pulls closing marks back onto the previous line, at most `depth` per line and pass", () => {
    const text = "甲乙丙" + "。".repeat(7) + "丁";
    const input = [
      { text: "甲乙丙", start: 0 },
      { text: text.slice(3), start: 3 },
    ];
    // Six passes of one mark each leave one mark at the start; depth 3 moves all seven in three passes.
    expect(applyKinsoku(text, input, 1).map((l) => [l.text, l.start])).toEqual([
      ["甲乙丙" + "。".repeat(6), 0],
      ["。丁", 9],
    ]);
    expect(applyKinsoku(text, input, 3).map((l) => l.text)).toEqual(["甲乙丙" + "。".repeat(7), "丁"]);
  });

  it("keeps every line a slice of the block text when a mark crosses a dropped space", () => {
    const text = "abcd efgh ,ijk";
    const out = applyKinsoku(text, [
      { text: "abcd efgh", start: 0 },
      { text: ",ijk", start: 10 },
    ]);
    for (const l of out) expect(text.slice(l.start, l.start + l.text.length)).toBe(l.text);
    expect(out.map((l) => l.text)).toEqual(["abcd efgh ,", "ijk"]);
  });
});

describe("glue and widths", () => {
  it("sets a quarter em of glue on both sides of a Latin word inside Chinese text", () => {
    const text = "中文abc中文";
    expect(lineHasGlue(text)).toBe(true);
    expect(lineHasGlue("中文，中文")).toBe(false);
    const offs = charOffsets(text, SIZE, measure());
    expect(offs).toEqual([0, 20, 45, 55, 65, 80, 100, 120]);
    expect(textWidth(text, SIZE, measure())).toBe(offs[offs.length - 1]);
  });

  it("counts a final run of closing punctuation at most half the size each", () => {
    expect(textWidth("中文。」", SIZE, measure())).toBe(60);
    expect(textWidth("中。文", SIZE, measure())).toBe(60);
    const offs = charOffsets("中文。」", SIZE, measure(), 2);
    expect(offs).toEqual([0, 22, 44, 56, 68]);
  });

  it("puts spacing after every glyph and a hyphen's width after hyphenated characters", () => {
    const m = measure();
    expect(charOffsets("ab", SIZE, m, 1, [0])).toEqual([0, 10 + 1 + m("‐"), 2 * 10 + 2 + m("‐")]);
  });

  it("measures a surrogate pair once, at its high half", () => {
    expect(charOffsets("a𠀀b", SIZE, measure())).toEqual([0, 10, 30, 30, 40]);
    expect(textWidth("𠀀", SIZE, measure())).toBe(20);
  });
});

describe("breakLines", () => {
  it("splits an over-long Latin word into hyphenated pieces that cover it without gaps", () => {
    const word = "abcdefghijklmnopqrstuvwxyz";
    const out = breakLines(ctx, word, 100, 0, SIZE, 2);
    expect(out.map((l) => l.text)).toEqual(["abcdefghij", "klmnopqrst", "uvwxyz"]);
    expect(out.map((l) => l.start)).toEqual([0, 10, 20]);
    expect(out.map((l) => l.hyphens)).toEqual([[9], [9], undefined]);
  });

  it("does not hyphenate a split that holds Chinese", () => {
    setPlatform({ segmentWords: (t) => fixedSegments([{ segment: t, index: 0 }]) });
    const out = breakLines(ctx, "中文中文中文中文abc", 100, 0, SIZE, 2);
    expect(out.every((l) => !l.hyphens)).toBe(true);
    expect(out.map((l) => l.text).join("")).toBe("中文中文中文中文abc");
  });

  it("fills the first line to the width less the indent and later lines to the full width", () => {
    const text = "天".repeat(30);
    expect(lines(text, 200, 2 * SIZE).map((l) => l.length)).toEqual([8, 10, 10, 2]);
    expect(lines("", 200)).toEqual([]);
  });

  it("splits an over-long first line within the width less the indent", () => {
    const out = breakLines(ctx, "abcdefghijklmnopqrstuvwxyz", 100, 40, SIZE, 2);
    expect(out.map((l) => l.text)).toEqual(["abcdef", "ghijklmnop", "qrstuvwxyz"]);
  });

  it("drops the leading whitespace of a new line and keeps whitespace that fits", () => {
    const out = breakLines(ctx, "aaaa bbbb cccc", 100, 0, SIZE, 2);
    expect(out.map((l) => l.text)).toEqual(["aaaa bbbb ", "cccc"]);
    expect(out[1].start).toBe(10);
  });

  it("never splits a surrogate pair, even in a per-character split", () => {
    setPlatform({ segmentWords: (t) => fixedSegments([{ segment: t, index: 0 }]) });
    const text = "𠀀".repeat(7);
    const out = breakLines(ctx, text, 50, 0, SIZE, 2);
    expect(out.map((l) => l.text)).toEqual(["𠀀𠀀", "𠀀𠀀", "𠀀𠀀", "𠀀"]);
    for (const l of out) expect(l.start % 2).toBe(0);
  });

  it("returns one shared, frozen result for the same inputs", () => {
    const a = breakLines(ctx, "中文中文中文中文", 60, 0, SIZE, 2);
    const b = breakLines(ctx, "中文中文中文中文", 60, 0, SIZE, 2);
    expect(b).toBe(a);
    expect(Object.isFrozen(a) && Object.isFrozen(a[0])).toBe(true);
    expect(() => (a as unknown as { text: string }[]).push({ text: "x" })).toThrow();
  });
});

describe("measuring caches and segmentation", () => {
  it("measures each string once per font and empties the table beyond 64 fonts", () => {
    const m = makeMeasurer(ctx);
    m("中文");
    m("中文");
    expect(ctx.measured).toBe(1);
    for (let i = 0; i < 70; i++) {
      ctx.font = `400 ${i + 1}px serif`;
      m("x");
    }
    expect(measuredFontCount()).toBeLessThanOrEqual(65);
  });

  it("splits without a segmenter into Latin runs, whitespace runs and single characters", () => {
    expect(fallbackSegments("他说 hello, world’s 𠀀好").map((s) => [s.segment, s.index])).toEqual([
      ["他", 0],
      ["说", 1],
      [" ", 2],
      ["hello,", 3],
      [" ", 9],
      ["world’s", 10],
      [" ", 17],
      ["𠀀", 18],
      ["好", 20],
    ]);
    setPlatform({ segmentWords: (t) => fixedSegments([{ segment: "", index: 0 }, { segment: t, index: 0 }]) });
    expect(segmentWords("ab")).toEqual([{ segment: "ab", index: 0 }]);
  });

  // Chinese words and punctuation of every kind next to ideographs, digits and letters (a full-width comma
  // between digits joins them), combining marks and joiners, a pair, kana and spaces
  const MIXED =
    "　　他说：“我们今天已经知道了。”她问（为什么？）……【秘籍】《天下》〈江湖〉「剑客」『书生』〔门派〕〖宝剑〗——" +
    "1，2；3：4 a，b；c：d Wi-Fi，3.5；iPhone：好。e\u0301。和\u200d。𠀀，字、カタカナ，ー。한국어！？终";

  it("knows a break before punctuation only where the platform's word segmenter has one", () => {
    const zh = new Intl.Segmenter("zh", { granularity: "word" });
    for (const text of [MIXED, MIXED.split("").reverse().join("")]) {
      const starts = new Set([...zh.segment(text)].map((s) => s.index));
      const fallback = new Set(fallbackSegments(text).map((s) => s.index));
      let known = 0;
      for (let i = 0; i < text.length; i++)
        if (knownBreakBefore(text, i)) {
          known++;
          expect(starts.has(i) && fallback.has(i), `${JSON.stringify(text.slice(Math.max(0, i - 2), i + 2))} at ${i}`).toBe(true);
        }
      expect(known).toBeGreaterThan(40);
    }
  });

  it("finds the same segments in texts segmented together as in each alone", () => {
    const zh = new Intl.Segmenter("zh", { granularity: "word" });
    let asked = 0;
    setPlatform({
      segmentWords: Object.assign(
        (t: string) => {
          asked++;
          return zh.segment(t) as unknown as WordSegments;
        },
        { unicodeRules: true },
      ),
    });
    // ends that a neighbour could join: letters, digits, marks, joiners, regional indicators, a pair,
    // spaces, a carriage return, and a text twice
    const texts = [MIXED, "e\u0301", "\u0301开头", "can't", "3.5", "\u200d字", "字\u200d", "🇨🇳🇯🇵🇺", "🇸", "𠀀", " ", "末尾\r", "\n中间\n", "我们今天", "我们今天", "Wi-Fi"];
    expect(segmentTogether(texts)).toBe(texts.length);
    asked = 0;
    for (const text of texts) {
      const together = wordSegments(text);
      const alone = zh.segment(text);
      for (let i = -1; i <= text.length; i++) {
        const [t, a] = [together.containing(i), alone.containing(i)];
        expect(t && [t.segment, t.index], `${JSON.stringify(text)} at ${i}`).toEqual(a && [a.segment, a.index]);
      }
    }
    // one segmentation for all of them, and one more for the text with a carriage return at its end
    expect(asked).toBe(2);
    // a text not announced is segmented alone
    expect(wordSegments("别的文字").containing(3)).toMatchObject({ segment: "文字", index: 2 });
    expect(asked).toBe(3);
  });

  it("takes texts together up to a bounded length, at least one", () => {
    expect(segmentTogether(["字".repeat(40_000), "字"])).toBe(1);
    expect(segmentTogether(Array.from({ length: 100 }, () => "字字"))).toBe(64);
    expect(segmentTogether(["字".repeat(10_000), "字".repeat(10_000)])).toBe(1);
  });

  it("breaks lines as the segmenter alone would where it takes known breaks without asking", () => {
    const zh = new Intl.Segmenter("zh", { granularity: "word" });
    let asked = 0;
    const plain = (t: string) => {
      asked++;
      return zh.segment(t) as unknown as WordSegments;
    };
    const ruled: SegmentWords = Object.assign((t: string) => plain(t), { unicodeRules: true });
    const text = MIXED.repeat(4);
    for (const width of [47, 90, 133, 260]) {
      setPlatform({ segmentWords: plain });
      const alone = breakLines(ctx, text, width, 2 * SIZE, SIZE, 2).map((l) => [l.text, l.start]);
      setPlatform({ segmentWords: ruled });
      asked = 0;
      expect(breakLines(ctx, text, width, 2 * SIZE, SIZE, 2).map((l) => [l.text, l.start]), `width ${width}`).toEqual(alone);
    }
    // a paragraph whose every break falls at punctuation never asks the segmenter
    asked = 0;
    expect(breakLines(ctx, "甲乙丙丁戊。己庚辛壬，子丑寅卯", 5 * SIZE + 5, 0, SIZE, 1).map((l) => l.text)).toEqual(["甲乙丙丁戊。", "己庚辛壬，", "子丑寅卯"]);
    expect(asked).toBe(0);
  });
});
