import { describe, expect, it } from "vitest";
import type { BookDocument } from "../../formats";
import { isEmptySpan, spanFromPoints, textOfSelection, wordRangeAt } from "./selectionText";

const word = (text: string, o: number) => {
  const [s, e] = wordRangeAt(text, o);
  return text.slice(s, e);
};

describe("the word at a tapped offset", () => {
  it.each([
    ["a Han pair from the tapped character", "我们今天读书", 2, "今天"],
    ["the first pair", "我们今天读书", 0, "我们"],
    ["the last character alone", "我们今天读书", 5, "书"],
    ["at the end of the block: the last character", "我们今天读书", 6, "书"],
    ["on the full stop after Han text: all of it", "我们今天读书。", 6, "我们今天读书"],
    ["a pair stops before punctuation", "今，天", 0, "今"],
    ["from punctuation before Han: forward to the pair", "「读书」", 0, "「"],
    ["inside a Latin word: the whole word", "we are reading now", 9, "reading"],
    ["at the start of a Latin word", "reading", 0, "reading"],
    ["on the space after a word: that word", "reading now", 7, "reading"],
    ["letters, digits and Han joined", "GB18030编码", 2, "GB18030编码"],
    ["a dash between spaces: the dash", "a - b", 2, "-"],
    ["a space between spaces: the space", "a  b", 2, " "],
  ])("%s", (_name, text, o, expected) => {
    expect(word(text, o)).toBe(expected);
  });

  it("an empty block gives the one-unit range at the offset", () => {
    expect(wordRangeAt("", 3)).toEqual([3, 4]);
  });
});

describe("spans from two points", () => {
  it.each([
    ["one block, forward", { block: 2, offset: 3 }, { block: 2, offset: 9 }, { b1: 2, o1: 3, b2: 2, o2: 9 }],
    ["one block, backward", { block: 2, offset: 9 }, { block: 2, offset: 3 }, { b1: 2, o1: 3, b2: 2, o2: 9 }],
    ["across blocks, forward", { block: 2, offset: 9 }, { block: 4, offset: 1 }, { b1: 2, o1: 9, b2: 4, o2: 1 }],
    ["across blocks, backward: the lower block starts", { block: 4, offset: 1 }, { block: 2, offset: 9 }, { b1: 2, o1: 9, b2: 4, o2: 1 }],
  ])("%s", (_name, a, b, span) => {
    expect(spanFromPoints(a, b)).toEqual(span);
  });

  it("a span is empty only inside one block", () => {
    expect(isEmptySpan({ b1: 1, o1: 4, b2: 1, o2: 4 })).toBe(true);
    expect(isEmptySpan({ b1: 1, o1: 4, b2: 2, o2: 0 })).toBe(false);
  });
});

describe("the text of a selection", () => {
  const base = { pageCount: 1, pageOfMark: () => 0 } as unknown as BookDocument;
  it("asks textOfSpan first, then textOfRange inside one block, else nothing", () => {
    const both = { ...base, textOfSpan: () => "span", textOfRange: () => "range" } as BookDocument;
    const range = { ...base, textOfRange: (r: { start: number; end: number }) => "0123456789".slice(r.start, r.end) } as BookDocument;
    expect(textOfSelection(both, { b1: 0, o1: 0, b2: 1, o2: 2 })).toBe("span");
    expect(textOfSelection(range, { b1: 0, o1: 2, b2: 0, o2: 5 })).toBe("234");
    expect(textOfSelection(range, { b1: 0, o1: 2, b2: 1, o2: 5 })).toBe("");
    expect(textOfSelection(base, { b1: 0, o1: 2, b2: 0, o2: 5 })).toBe("");
  });
});
