// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { applyReplace, countChars, draftLimit, imageBreaks, readVersions, takeSnapshot, versionPreview, type ReplaceRequest } from "./editorText";

beforeEach(() => localStorage.clear());

describe("replace requests", () => {
  it.each<[string, ReplaceRequest, string]>([
    ["the whole text", { token: 1, fullText: "新的" }, "新的"],
    ["every occurrence of a word", { token: 1, all: true, word: "最", text: "很" }, "很好的书，很好的人"],
    ["an empty word changes nothing", { token: 1, all: true, word: "", text: "x" }, "最好的书，最好的人"],
    ["a range inside the text", { token: 1, index: 0, length: 2, text: "挺好" }, "挺好的书，最好的人"],
    ["a range ending at the end", { token: 1, index: 8, length: 1, text: "书" }, "最好的书，最好的书"],
    ["a range past the end changes nothing", { token: 1, index: 8, length: 2, text: "x" }, "最好的书，最好的人"],
    ["a negative index changes nothing", { token: 1, index: -1, length: 1, text: "x" }, "最好的书，最好的人"],
  ])("%s", (_name, req, want) => expect(applyReplace("最好的书，最好的人", req)).toBe(want));
});

describe("length limit and count", () => {
  it.each<[string, number]>([
    ["xiaohongshu", 1000],
    ["wechat", 0],
    ["zhihu", 0],
  ])("%s limit", (platform, limit) => expect(draftLimit(platform)).toBe(limit));

  it("counts characters that are not white space", () => {
    expect(countChars(" 一 二\n三\t😀 ")).toBe(4);
    expect(countChars("字".repeat(1001))).toBeGreaterThan(draftLimit("xiaohongshu"));
  });
});

describe("image marker breaks", () => {
  it.each<[string, string]>([
    ["", ""],
    ["段落\n\n", ""],
    ["段落\n", "\n"],
    ["段落", "\n\n"],
  ])("before %j", (before, want) => expect(imageBreaks(before)).toBe(want));
});

describe("snapshots", () => {
  it("keeps one version for two snapshots of the same text and drops the oldest at the eleventh", () => {
    takeSnapshot("k", "a", 1);
    takeSnapshot("k", "a", 2);
    expect(readVersions("k")).toEqual([{ at: 1, text: "a" }]);
    for (let i = 0; i < 10; i++) takeSnapshot("k", `v${i}`, 10 + i);
    const versions = readVersions("k");
    expect(versions).toHaveLength(10);
    expect(versions[0].text).toBe("v9");
    expect(versions.some((v) => v.text === "a")).toBe(false);
  });

  it("reads a stored list longer than ten as ten, and anything else as none", () => {
    localStorage.setItem("qm.draft.ver.k", JSON.stringify(Array.from({ length: 14 }, (_, i) => ({ at: i, text: String(i) }))));
    expect(readVersions("k")).toHaveLength(10);
    localStorage.setItem("qm.draft.ver.k", '{"at":1}');
    expect(readVersions("k")).toEqual([]);
  });

  it("previews a version on one line of at most 40 characters", () => {
    expect(versionPreview("第一行\n\n  第二行")).toBe("第一行 第二行");
    expect(versionPreview("字".repeat(41))).toBe("字".repeat(40) + "…");
  });
});
