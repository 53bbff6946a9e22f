import { describe, expect, it } from "vitest";
import { BRAND_TAG, withBrandTag } from "./brandTag";

describe("withBrandTag", () => {
  it.each([
    ["repeats in any case and with # collapse to the first spelling", ["#读书", "读书", "READ", "read"], ["读书", "READ", BRAND_TAG]],
    ["the brand tag in lower case is respelled", ["quillmar读书笔记", "书摘"], [BRAND_TAG, "书摘"]],
    ["empty and bare-# tags are skipped", ["  ", "#", "# 阅读 "], ["阅读", BRAND_TAG]],
    ["nine distinct tags keep seven and the brand tag", ["a", "b", "c", "d", "e", "f", "g", "h", "i"], ["a", "b", "c", "d", "e", "f", "g", BRAND_TAG]],
    ["a brand tag among the first eight is kept where it is", ["a", BRAND_TAG, "c", "d", "e", "f", "g", "h", "i"], ["a", BRAND_TAG, "c", "d", "e", "f", "g", "h"]],
    ["a brand tag past the eighth takes the eighth place", ["a", "b", "c", "d", "e", "f", "g", "h", "i", BRAND_TAG], ["a", "b", "c", "d", "e", "f", "g", BRAND_TAG]],
  ])("%s", (_name, tags, want) => {
    expect(withBrandTag(tags)).toEqual(want);
  });

  it("applied twice changes nothing", () => {
    const once = withBrandTag(["#成长", "认知", "成长"]);
    expect(withBrandTag(once)).toEqual(once);
  });
});
