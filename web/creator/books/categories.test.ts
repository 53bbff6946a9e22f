import { describe, expect, it } from "vitest";
import { buildCategoryPrompt, categoryLabel, parseCategory } from "./categories";

describe("parseCategory", () => {
  it.each([
    ['{"category":"science"}', "science"],
    ['{"Category": "Business"}', "business"],
    ["```json\n{\"category\": \"history\"}\n```", "history"],
    ["category = tools", "tools"],
    ["category: 'academic'", "general"],
    ['{"category":"novel"}', "general"],
    ["不知道", "general"],
    ["", "general"],
  ])("%j gives %s", (reply, want) => {
    expect(parseCategory(reply)).toBe(want);
  });
});

describe("buildCategoryPrompt", () => {
  it("names the book and carries at most 1200 characters of its head", () => {
    const prompt = buildCategoryPrompt("人类简史", "甲".repeat(1500));
    expect(prompt.startsWith("判断《人类简史》属于哪一类，只看下面的书名与正文开头。\n")).toBe(true);
    expect(prompt.endsWith(`\n\n【正文开头】\n${"甲".repeat(1200)}`)).toBe(true);
  });
});

it.each([
  ["literature", "文学 · 小说"],
  [undefined, "通用"],
  ["novel", "通用"],
])("categoryLabel(%j) is %s", (id, want) => {
  expect(categoryLabel(id)).toBe(want);
});
