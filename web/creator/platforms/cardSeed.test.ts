import { describe, expect, it } from "vitest";
import { normalizeCardSeed } from "./cardSeed";

describe("normalizeCardSeed", () => {
  it.each([
    ["not an object", "seed"],
    ["an array", [1]],
    ["nothing to draw", { quote: "一句话", concept: { plain: "解释" } }],
    ["only a method whose steps are one character long", { method: { steps: ["写", "跑", " 看 "] } }],
  ])("drops %s", (_name, value) => {
    expect(normalizeCardSeed(value)).toBeUndefined();
  });

  it("cleans every field and cuts it to its limit in code points", () => {
    const seed = normalizeCardSeed({
      pain: { scene: "  晚上\n十一点   还在改PPT ", turn: 42, chapter: "第".repeat(30) },
      concept: { term: "😀".repeat(25), plain: "解释", evidence: "证".repeat(300) },
      method: { steps: ["写下  第一步", "跑", "步".repeat(70), "第三步", "第四步"], scope: null },
      quote: "  原句  ",
    });
    expect(seed).toEqual({
      pain: { scene: "晚上 十一点 还在改PPT", turn: "", chapter: "第".repeat(24) },
      concept: { term: "😀".repeat(20), plain: "解释", evidence: "证".repeat(300), chapter: "" },
      method: { steps: ["写下 第一步", "步".repeat(60), "第三步"], scope: "", chapter: "" },
      quote: "原句",
      chapter: "",
    });
  });

  it("keeps a seed that has only a term", () => {
    expect(normalizeCardSeed({ concept: { term: "心流" } })?.concept.term).toBe("心流");
  });
});
