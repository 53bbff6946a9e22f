import { describe, expect, it } from "vitest";
import { countOccurrences, detectBookDomain, detectBookType, type BookTypeInput } from "./detect";
import { ANALYSIS_EXPERTS } from "./experts";
import { BOOK_DOMAINS, DOMAIN_IDS, domainOfExpert, expertOfDomain } from "./table";

describe("book-type detection", () => {
  const cases: { name: string; input: BookTypeInput; id: string; runnerUp: string; confidence: string; signal: boolean; scores?: Record<string, number> }[] = [
    {
      name: "title 小说 once, sample 商业 three times: 4 against 3 is low",
      input: { title: "一部小说", sample: "商业，商业，还是商业" },
      id: "literary",
      runnerUp: "strategy",
      confidence: "低",
      signal: true,
      scores: { literary: 4, strategy: 3, prism: 0, principle: 0 },
    },
    { name: "no keyword anywhere", input: { title: "无题", toc: "第一章 第二章", sample: "今天天气很好" }, id: "strategy", runnerUp: "literary", confidence: "低", signal: false },
    { name: "nothing at all", input: {}, id: "strategy", runnerUp: "literary", confidence: "低", signal: false },
    { name: "title 人工智能 alone is high", input: { title: "人工智能" }, id: "principle", runnerUp: "literary", confidence: "高", signal: true, scores: { literary: 0, strategy: 0, prism: 0, principle: 4 } },
    { name: "a lone sample keyword with no runner-up is medium", input: { sample: "关于算法" }, id: "principle", runnerUp: "literary", confidence: "中", signal: true },
    { name: "散文集 counts for 散文 and for 散文集", input: { sample: "散文集" }, id: "literary", runnerUp: "strategy", confidence: "中", signal: true, scores: { literary: 2, strategy: 0, prism: 0, principle: 0 } },
    { name: "toc weighs 2", input: { toc: "历史 哲学", sample: "故事" }, id: "prism", runnerUp: "literary", confidence: "高", signal: true, scores: { literary: 1, strategy: 0, prism: 4, principle: 0 } },
    { name: "equal scores keep the list order", input: { sample: "历史 技术" }, id: "prism", runnerUp: "principle", confidence: "低", signal: true },
    { name: "twice the runner-up is medium", input: { title: "商业 市场", sample: "历史 历史 历史 历史" }, id: "strategy", runnerUp: "prism", confidence: "中", signal: true },
    { name: "at least 2.2 times is high", input: { title: "商业 市场 品牌", sample: "历史 历史 历史 历史 历史" }, id: "strategy", runnerUp: "prism", confidence: "高", signal: true },
    { name: "at least 1.4 times is medium", input: { title: "商业", sample: "历史 历史" }, id: "strategy", runnerUp: "prism", confidence: "中", signal: true },
  ];
  it.each(cases)("$name", ({ input, id, runnerUp, confidence, signal, scores }) => {
    const r = detectBookType(input);
    expect({ id: r.id, runnerUp: r.runnerUp, confidence: r.confidence, signal: r.signal }).toEqual({ id, runnerUp, confidence, signal });
    if (scores) expect(r.scores).toEqual(scores);
  });

  it("counts occurrences without overlap", () => {
    expect([countOccurrences("aaaa", "aa"), countOccurrences("aaa", "aa"), countOccurrences("", "a"), countOccurrences("abc", "")]).toEqual([2, 1, 0, 0]);
  });

  it("a book without any keyword is read as business", () => {
    expect(detectBookDomain({ text: "今天天气很好", truncated: false, chapters: [] })).toBe("business");
  });

  it("a book's inputs: display title, the first 40 chapter titles, the first 3,000 characters", () => {
    const chapters = Array.from({ length: 41 }, (_, i) => ({ title: i === 40 ? "人工智能 人工智能 人工智能" : "章", level: 1, blockIdx: i, text: "" }));
    const text = "的".repeat(3000) + "历史历史历史";
    // the 41st chapter and the text past 3,000 characters are not read; the title is
    expect(detectBookDomain({ text, truncated: false, chapters, titleForDisplay: "一部小说" })).toBe("literature");
    expect(detectBookDomain({ text, truncated: false, chapters })).toBe("business");
  });

  it("the tables link domains and experts both ways", () => {
    expect(ANALYSIS_EXPERTS.map((e) => e.id)).toEqual(["literary", "strategy", "prism", "principle"]);
    expect(ANALYSIS_EXPERTS.map((e) => e.keywords.length)).toEqual([22, 26, 25, 26]);
    expect(ANALYSIS_EXPERTS.every((e) => e.sections.length === 6)).toBe(true);
    for (const d of DOMAIN_IDS) expect(domainOfExpert(expertOfDomain(d))).toBe(d);
    expect(domainOfExpert("nobody")).toBe("business");
    expect(DOMAIN_IDS.map((d) => BOOK_DOMAINS[d].mindmapRoots.length)).toEqual([4, 4, 4, 4]);
  });
});
