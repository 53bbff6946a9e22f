// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { crc32 as zlibCrc32 } from "node:zlib";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { unzipSync } from "fflate";
import { countNodes, expandToDepth } from "../model";
import { layoutMindMap } from "../layout";
import { SAMPLE_MAP, SAMPLE_ZIP_DATE } from "../fixtures/sample";
import type { MindMapDoc } from "../types";
import { mindMapToFreeMind } from "./freemind";
import { MAX_IMPORT_DEPTH, mindMapToJson, parseMindMapJson } from "./json";
import { mindMapToMarkdown } from "./markdown";
import { pdfTextString, writeSinglePagePdf } from "./pdf";
import { crc32, writeStoredZip } from "./storedZip";
import { mindMapSvgSize, renderMindMapSvg } from "./svg";
import { mindMapToXMind, mindMapToXMindContent } from "./xmind";

const FIXTURES = join(import.meta.dirname, "..", "fixtures");
const utf8 = new TextDecoder();
const xml = (text: string, type: DOMParserSupportedType = "application/xml") => {
  const d = new DOMParser().parseFromString(text, type);
  expect(d.getElementsByTagName("parsererror")).toHaveLength(0);
  return d;
};

describe("mind map JSON", () => {
  it("round-trips the tree and title; the import is manual and keeps the date", () => {
    const back = parseMindMapJson(mindMapToJson(SAMPLE_MAP))!;
    expect(back).toEqual({ ...SAMPLE_MAP, engine: "manual" });
    expect(parseMindMapJson(mindMapToJson({ ...SAMPLE_MAP, generatedAt: 0 }), 999)!.generatedAt).toBe(999);
  });

  it("writes the keys in order with two-space indentation and no absent fields", () => {
    const text = mindMapToJson({ title: "t", engine: "manual", generatedAt: 0, root: { id: "root", text: "t", kind: "root", children: [] } });
    expect(text).toBe('{\n  "format": "quillmar-mindmap",\n  "version": 1,\n  "title": "t",\n  "engine": "manual",\n  "generatedAt": 0,\n  "root": {\n    "id": "root",\n    "text": "t",\n    "kind": "root",\n    "children": []\n  }\n}');
  });

  // written as text: a nested object this deep would overflow JSON.stringify itself
  const deep = (levels: number) =>
    '{"format":"quillmar-mindmap","root":' + '{"id":"d","text":"x","children":['.repeat(levels) + '{"id":"leaf","text":"x","children":[]}' + "]}".repeat(levels) + "}";
  it.each([
    ["a syntax error", "{"],
    ["another format", JSON.stringify({ format: "xmind", root: { id: "r", text: "t", children: [] } })],
    ["no root text", JSON.stringify({ format: "quillmar-mindmap", root: { id: "r", children: [] } })],
    ["a node without children", JSON.stringify({ format: "quillmar-mindmap", root: { id: "r", text: "t", children: [{ id: "a", text: "a" }] } })],
    ["a numeric id", JSON.stringify({ format: "quillmar-mindmap", root: { id: 1, text: "t", children: [] } })],
    ["an array", "[]"],
    ["null", "null"],
    ["nesting deeper than the cap", deep(MAX_IMPORT_DEPTH + 5)],
    ["nesting of 20,000 levels", deep(20_000)],
  ])("refuses %s", (_name, text) => {
    expect(parseMindMapJson(text)).toBeNull();
  });

  it("drops optional fields of the wrong type and renumbers repeated ids", () => {
    const text = JSON.stringify({
      format: "quillmar-mindmap",
      title: "",
      generatedAt: "yesterday",
      root: {
        id: "root",
        text: "书",
        kind: "root",
        children: [
          { id: "a", text: "A", kind: 7, note: { evil: 1 }, collapsed: "yes", ref: { blockIdx: "3", chapter: ["x"] }, confidence: "high", children: [] },
          { id: "a", text: "B", kind: "concept", note: "ok", collapsed: true, ref: { blockIdx: 3 }, confidence: 0.5, children: [] },
          { id: "n4", text: "C", kind: "concept", children: [] },
        ],
      },
    });
    const doc = parseMindMapJson(text, 5)!;
    expect(doc.title).toBe("书");
    expect(doc.generatedAt).toBe(5);
    expect(doc.root.children[0]).toEqual({ id: "a", text: "A", kind: "concept", children: [] });
    expect(doc.root.children[1]).toEqual({ id: "n5", text: "B", kind: "concept", note: "ok", collapsed: true, ref: { blockIdx: 3 }, confidence: 0.5, children: [] });
  });

  it("reads a file as deep as the cap", () => {
    expect(parseMindMapJson(deep(MAX_IMPORT_DEPTH - 1))).not.toBeNull();
  });
});

describe("mind map outlines", () => {
  it("writes Markdown with notes, nesting and the closing stamp", () => {
    expect(mindMapToMarkdown(SAMPLE_MAP)).toBe(
      [
        "# 学习之道",
        "",
        "> 全书的主线：\n如何学得更好",
        "",
        "- 第一章 专注与发散",
        "  - 专注模式",
        "    > 集中注意 解决熟悉的问题",
        "  - 发散模式 & <休息>",
        "- Chunking 组块",
        "  - 练习 \"O'Brien\"",
        "  - 重点：间隔重复",
        "    - 每天复习",
        "- 一句很长的总结，会在节点里换成两行甚至三行，以便检查多行文字的排布是否正确",
        "",
        "<!-- Quillmar 思维导图 · 2026-12-14T08:30:00.123Z -->",
      ].join("\n"),
    );
    expect(mindMapToMarkdown({ ...SAMPLE_MAP, generatedAt: 0 }).endsWith("1970-01-01T00:00:00.000Z -->")).toBe(true);
  });

  it("writes FreeMind that reads back with every node, the fold and escaped texts", () => {
    const text = mindMapToFreeMind(SAMPLE_MAP);
    expect(text.startsWith('<?xml version="1.0" encoding="UTF-8"?>\n<map version="1.0.1">\n  <node TEXT="学习之道" NOTE="全书的主线：\n如何学得更好">\n    <node TEXT="第一章 专注与发散">')).toBe(true);
    // a raw line break in an attribute reads back as a blank: FreeMind loses it
    expect(xml(text).getElementsByTagName("node")[0].getAttribute("NOTE")).toBe("全书的主线： 如何学得更好");
    expect(text.endsWith("  </node>\n</map>")).toBe(true);
    const d = xml(text);
    const nodes = [...d.getElementsByTagName("node")];
    expect(nodes).toHaveLength(countNodes(SAMPLE_MAP));
    expect(nodes.find((n) => n.getAttribute("FOLDED") === "true")?.getAttribute("TEXT")).toBe("Chunking 组块");
    expect(nodes.map((n) => n.getAttribute("TEXT"))).toContain("发散模式 & <休息>");
    expect(nodes.map((n) => n.getAttribute("TEXT"))).toContain("练习 \"O'Brien\"");
  });
});

describe("XMind and the stored ZIP", () => {
  it("crc32 is the ZIP checksum", () => {
    expect(crc32(new TextEncoder().encode("123456789"))).toBe(0xcbf43926);
    const bytes = new TextEncoder().encode("思维导图".repeat(99));
    expect(crc32(bytes)).toBe(zlibCrc32(bytes));
  });

  it("writes the content XML with topics, folds and notes", () => {
    const text = mindMapToXMindContent(SAMPLE_MAP);
    const d = xml(text);
    const topics = [...d.getElementsByTagNameNS("urn:xmind:xmap:xmlns:content:2.0", "topic")];
    expect(topics).toHaveLength(countNodes(SAMPLE_MAP));
    expect(topics[0].getAttribute("structure-class")).toBe("org.xmind.ui.logic.right");
    expect(topics.filter((t) => t.getAttribute("branch") === "folded").map((t) => t.id)).toEqual(["topic-o2"]);
    expect(text).toContain('        <notes><plain>集中注意\n解决熟悉的问题</plain></notes>'.trim());
    expect(text.endsWith("  </sheet>\n</xmap-content>")).toBe(true);
  });

  it("packs two stored UTF-8 entries that an unzipper reads back", () => {
    const zip = mindMapToXMind(SAMPLE_MAP, SAMPLE_ZIP_DATE);
    const files = unzipSync(zip);
    expect(Object.keys(files)).toEqual(["content.xml", "META-INF/manifest.xml"]);
    expect(utf8.decode(files["content.xml"])).toBe(mindMapToXMindContent(SAMPLE_MAP));
    const manifest = xml(utf8.decode(files["META-INF/manifest.xml"]));
    expect([...manifest.getElementsByTagName("file-entry")].map((e) => [e.getAttribute("full-path"), e.getAttribute("media-type")])).toEqual([
      ["content.xml", "text/xml"],
      ["META-INF/", ""],
      ["META-INF/manifest.xml", "text/xml"],
    ]);
    const view = new DataView(zip.buffer);
    expect(view.getUint16(6, true)).toBe(0x0800);
    expect(view.getUint16(8, true)).toBe(0);
    expect(view.getUint32(14, true)).toBe(zlibCrc32(files["content.xml"]));
    // DOS stamp from local time: 09:41:37 → seconds halved
    expect(view.getUint16(10, true)).toBe((9 << 11) | (41 << 5) | 18);
    expect(view.getUint16(12, true)).toBe(((2026 - 1980) << 9) | (12 << 5) | 14);
    const eocd = zip.length - 22;
    expect(view.getUint32(eocd, true)).toBe(0x06054b50);
    expect(view.getUint16(eocd + 10, true)).toBe(2);
    expect(view.getUint32(eocd + 16, true) + view.getUint32(eocd + 12, true)).toBe(eocd);
  });

  it("writes an empty archive as a bare end record", () => {
    expect(writeStoredZip([], SAMPLE_ZIP_DATE)).toHaveLength(22);
  });
});

describe("mind map pictures", () => {
  const layout = layoutMindMap(SAMPLE_MAP.root, { balanced: true });

  it("sizes the SVG and keeps folded branches as a count on the right", () => {
    const size = mindMapSvgSize(layout, {});
    expect(size).toEqual({ width: Math.ceil(layout.width + 56), height: Math.ceil(layout.height + 56 + 60) });
    expect(mindMapSvgSize(layout, { watermark: false, padding: 10 }).height).toBe(Math.ceil(layout.height + 20));
    const svg = renderMindMapSvg(layout, { theme: "light" });
    const d = xml(svg, "image/svg+xml");
    const root = d.documentElement;
    expect([root.getAttribute("width"), root.getAttribute("height")]).toEqual([String(size.width), String(size.height)]);
    expect(svg.split("\n")[1].startsWith(" font-family=")).toBe(true);
    expect(renderMindMapSvg(layout, { responsive: true }).split("\n")[1]).toBe(' style="max-width:100%;height:auto"');
    const texts = [...d.getElementsByTagName("text")].map((t) => t.textContent);
    expect(texts).toContain("+2");
    expect(texts).toContain("发散模式 & <休息>");
    expect(texts).not.toContain("每天复习");
    const folded = layout.nodes.find((n) => n.id === "o2")!;
    const more = [...d.getElementsByTagName("text")].find((t) => t.textContent === "+2")!;
    expect(Number(more.getAttribute("x"))).toBeCloseTo(folded.x + 28 + folded.w + 5, 1);
    expect(d.getElementsByTagName("path")).toHaveLength(layout.edges.length);
  });

  it("bends edges on the left side toward the child's right edge", () => {
    const svg = renderMindMapSvg(layout, { watermark: false, padding: 0 });
    const left = layout.edges.find((e) => e.x2 < e.x1)!;
    const c = Math.max(14, Math.abs(left.x2 - left.x1) * 0.45);
    expect(svg).toContain(`M${left.x1.toFixed(1)} ${left.y1.toFixed(1)} C${(left.x1 - c).toFixed(1)} ${left.y1.toFixed(1)} ${(left.x2 + c).toFixed(1)} ${left.y2.toFixed(1)} ${left.x2.toFixed(1)} ${left.y2.toFixed(1)}`);
  });

  it("links the brand strip only to an http(s) address", () => {
    const svg = renderMindMapSvg(layout, {});
    expect(svg).toMatch(/<a href="https:\/\/[^"]+" xlink:href="https:\/\/[^"]+" target="_blank" rel="noopener noreferrer">/);
  });
});

describe("one-page PDF", () => {
  const jpeg = readFileSync(join(FIXTURES, "picture-1600x800.jpg"));
  const latin1 = (b: Uint8Array) => Buffer.from(b).toString("latin1");

  it.each([
    ["Mind Map (draft) \\ 1", "(Mind Map \\(draft\\) \\\\ 1)"],
    ["《书》", "<FEFF300A4E66300B>"],
    ["😀", "<FEFFD83DDE00>"],
  ])("writes %s as a PDF string", (text, out) => expect(pdfTextString(text)).toBe(out));

  it("lays out an 800 × 400 picture at scale 2 with a link over the brand strip", () => {
    const url = "https://quillmar.app/download";
    const pdf = writeSinglePagePdf(jpeg, { imageWidth: 1600, imageHeight: 800, title: "Atomic Habits", link: { x: 0, y: 680, w: 1600, h: 120, url } });
    const text = latin1(pdf);
    expect([...pdf.subarray(0, 15)]).toEqual([...Buffer.from("%PDF-1.4\n%"), 0xe2, 0xe3, 0xcf, 0xd3, 0x0a]);
    expect(text).toContain("/MediaBox [0 0 1248.00 648.00]");
    expect(text).toContain("/Width 1600 /Height 800");
    expect(text).toContain("q\n1200.00 0 0 600.00 24.00 24.00 cm\n/Im0 Do\nQ\n");
    expect(text).toContain("<<  /Length 46 >>");
    expect(text).toContain(`/Rect [24.00 24.00 1224.00 114.00]`);
    expect(text).toContain(`/URI (${url})`);
    expect(text).toContain("/Title (Atomic Habits)");
    // the cross-reference table: 20-byte entries pointing at each object
    const xrefAt = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)![1]);
    const xref = text.slice(xrefAt);
    expect(xref.startsWith("xref\n0 8\n0000000000 65535 f \n")).toBe(true);
    const entries = xref.split("\n").slice(2, 10);
    expect(entries.every((e) => e.length === 19)).toBe(true);
    entries.slice(1).forEach((e, i) => expect(text.slice(Number(e.slice(0, 10))).startsWith(`${i + 1} 0 obj\n`)).toBe(true));
    expect(text).toContain("trailer\n<< /Size 8 /Root 1 0 R /Info 6 0 R >>\n");
  });

  it("writes a Chinese title as hex and no link object without a link", () => {
    const text = latin1(writeSinglePagePdf(jpeg, { imageWidth: 1600, imageHeight: 800, title: "《学习之道》思维导图" }));
    expect(text).toContain("/Title <FEFF300A5B66");
    expect(text).not.toContain("/Annots");
    expect(text).toContain("/Size 7 ");
  });
});

describe("the one-page PDF read by pdf.js", () => {
  it("has one page, the title and one link over the brand strip's 120 image pixels", async () => {
    const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
    pdfjs.GlobalWorkerOptions.workerSrc = pathToFileURL(createRequire(import.meta.url).resolve("pdfjs-dist/legacy/build/pdf.worker.mjs")).href;
    const data = new Uint8Array(readFileSync(join(FIXTURES, "out", "sample.pdf")));
    const pdf = await pdfjs.getDocument({ data, isEvalSupported: false }).promise;
    expect(pdf.numPages).toBe(1);
    expect((await pdf.getMetadata()).info).toMatchObject({ Title: "《学习之道》思维导图", Producer: "Quillmar" });
    const annotations = await (await pdf.getPage(1)).getAnnotations();
    expect(annotations.map((a: { subtype: string; url?: string; rect: number[] }) => [a.subtype, a.url, a.rect])).toEqual([
      ["Link", "https://quillmar.app/download", [24, 24, 1224, 114]],
    ]);
    await pdf.destroy();
  });
});

describe("written files match the checked fixtures", () => {
  const doc: MindMapDoc = SAMPLE_MAP;
  const layout = layoutMindMap(expandToDepth(doc, 9).root, { balanced: true });
  it.each<[string, () => string | Uint8Array]>([
    ["sample.quillmar.json", () => mindMapToJson(doc)],
    ["sample.md", () => mindMapToMarkdown(doc)],
    ["sample.mm", () => mindMapToFreeMind(doc)],
    ["sample.xmind", () => mindMapToXMind(doc, SAMPLE_ZIP_DATE)],
    ["sample-light.svg", () => renderMindMapSvg(layoutMindMap(doc.root, { balanced: true }), { theme: "light" })],
    ["sample-dark-open.svg", () => renderMindMapSvg(layout, { theme: "dark" })],
    ["sample.pdf", () => writeSinglePagePdf(readFileSync(join(FIXTURES, "picture-1600x800.jpg")), { imageWidth: 1600, imageHeight: 800, title: "《学习之道》思维导图", link: { x: 0, y: 680, w: 1600, h: 120, url: "https://quillmar.app/download" } })],
  ])("%s", (name, write) => {
    const out = write();
    const bytes = typeof out === "string" ? new TextEncoder().encode(out) : out;
    expect(Buffer.from(bytes).equals(readFileSync(join(FIXTURES, "out", name)))).toBe(true);
  });
});
