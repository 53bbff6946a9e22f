import { isValidElement, type ReactElement } from "react";
import { describe, expect, it } from "vitest";
import { createDispatcher, openBookDocument } from "./dispatch";
import { highlightHit } from "./highlight";
import { UnsupportedFormatError } from "./messages";
import { notReady } from "./notReady";
import { countTocBranches, flattenToc, tocEntryPageIndex } from "./toc";
import { FORMATS } from "./registry";
import type { BookDocument, FormatModule, TocEntry } from "./types";

function stubModules() {
  const calls: [string, unknown[]][] = [];
  const doc = {} as BookDocument;
  const modules = new Map<string, FormatModule>(
    FORMATS.map((m) => [
      m.key,
      {
        ...m,
        open: async (...args: unknown[]) => {
          calls.push([m.key, args]);
          return doc;
        },
      },
    ]),
  );
  return { calls, open: createDispatcher((key) => modules.get(key)) };
}

describe("openBookDocument", () => {
  const file = new Uint8Array([1]);

  it.each([
    ["pdf", "gbk", "/b.pdf"],
    ["txt", undefined, "/b"],
    ["html", undefined, "/b/x.html"],
    ["html", "gbk", undefined],
    ["comic", "gbk", "/b"],
  ])("%s (encoding %s) goes to its module with the encoding and path as given", async (format, encoding, basePath) => {
    const { calls, open } = stubModules();
    await open(format, file, encoding, basePath);
    expect(calls).toEqual([[format, [file, { encoding, basePath }]]]);
  });

  it.each([
    ["cbr", "暂不支持 CBR 格式。"],
    ["toString", "暂不支持 TOSTRING 格式。"],
  ])("rejects the unknown key %s", async (key, message) => {
    const { calls, open } = stubModules();
    await expect(open(key, file)).rejects.toThrow(new UnsupportedFormatError(key, message));
    expect(calls).toEqual([]);
  });

  it("opens a TXT book, and says clearly that a format not built yet cannot be read", async () => {
    const doc = await openBookDocument("txt", new Blob(["第一章 出发\n他走了。"]));
    expect(doc.encoding).toBe("utf-8");
    expect(doc.tocBlockIndexes?.()).toEqual([{ title: "第一章 出发", blockIdx: 0 }]);
    await expect(notReady("epub")()).rejects.toThrow("EPUB 格式的阅读功能尚未就绪，请稍后再试。");
  });
});

describe("table of contents helpers", () => {
  const e = (title: string, ...children: TocEntry[]): TocEntry => ({ title, page: 1, children });
  const tree = [e("root", e("a", e("a1")), e("b"))];

  it("flattens in pre-order and counts branches", () => {
    expect(flattenToc(tree).map((x) => x.title)).toEqual(["root", "a", "a1", "b"]);
    expect(countTocBranches(tree)).toBe(2);
    expect(countTocBranches([])).toBe(0);
  });

  it("opens page 0 at the first page and a page past the end at the last", () => {
    expect(tocEntryPageIndex({ title: "", page: 0, children: [] }, 10)).toBe(0);
    expect(tocEntryPageIndex({ title: "", page: 99, children: [] }, 10)).toBe(9);
    expect(tocEntryPageIndex({ title: "", page: 3, children: [] }, 10)).toBe(2);
  });
});

describe("highlightHit", () => {
  it("wraps the first case-insensitive occurrence in an em of class hit-keyword", () => {
    const out = highlightHit("Hello World world", " world ") as [string, ReactElement<{ className: string; children: string }>, string];
    expect(out[0]).toBe("Hello ");
    expect(isValidElement(out[1])).toBe(true);
    expect(out[1].type).toBe("em");
    expect(out[1].props).toMatchObject({ className: "hit-keyword", children: "World" });
    expect(out[2]).toBe(" world");
  });

  it("leaves the snippet as it is for a blank or absent query, and markup stays text", () => {
    expect(highlightHit("Hello", "  ")).toBe("Hello");
    expect(highlightHit("Hello", "xyz")).toBe("Hello");
    const out = highlightHit("<b>粗</b>", "粗") as [string, ReactElement<{ children: string }>, string];
    expect(out[0]).toBe("<b>");
    expect(out[1].props.children).toBe("粗");
  });
});
