import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { layoutMindMap } from "../layout";
import { SAMPLE_MAP } from "../fixtures/sample";
import type { SaveResult } from "../../../host/save";
import { exportMindMap, exportOutcome, type MindMapExportIo, type MindMapExportKind } from "./exportMindMap";

const JPEG = readFileSync(join(import.meta.dirname, "..", "fixtures", "picture-1600x800.jpg"));

function fakeIo(result: SaveResult = { ok: true, target: "/home/u/x" }, downloadUrl = "https://quillmar.app/download") {
  const saved: { name: string; filter: string; ext: string; content: string | Uint8Array }[] = [];
  const busy: (string | null)[] = [];
  const toasts: string[] = [];
  const rasterized: { svg: string; w: number; h: number; scale: number; type: string }[] = [];
  const io: MindMapExportIo = {
    busy: (t) => busy.push(t),
    toast: (t) => toasts.push(t),
    saveText: async (name, content, filter, ext) => (saved.push({ name, filter, ext, content }), result),
    saveBytes: async (name, content, filter, ext) => (saved.push({ name, filter, ext, content }), result),
    rasterize: async (svg, w, h, scale, type) => (rasterized.push({ svg, w, h, scale, type }), new Blob([JPEG])),
    downloadUrl,
  };
  return { io, saved, busy, toasts, rasterized };
}

const layout = layoutMindMap(SAMPLE_MAP.root, { balanced: true });

describe("mind map export action", () => {
  it.each<[MindMapExportKind, string, string, string, string]>([
    ["svg", "《学习之道》思维导图.svg", "SVG 矢量图", "svg", "正在导出 SVG 矢量图…"],
    ["md", "《学习之道》思维导图.md", "Markdown", "md", "正在导出 Markdown…"],
    ["json", "《学习之道》思维导图.quillmar.json", "Quillmar 思维导图", "json", "正在导出 JSON…"],
    ["mm", "《学习之道》思维导图.mm", "FreeMind 思维导图", "mm", "正在导出 FreeMind…"],
    ["xmind", "《学习之道》思维导图.xmind", "XMind 思维导图", "xmind", "正在导出 XMind…"],
    ["png", "《学习之道》思维导图.png", "PNG 图片", "png", "正在导出 PNG 图片…"],
    ["jpg", "《学习之道》思维导图.jpg", "JPG 图片", "jpg", "正在导出 JPG 图片…"],
    ["pdf", "《学习之道》思维导图.pdf", "PDF 文档", "pdf", "正在导出 PDF…"],
  ])("saves %s as %s", async (kind, name, filter, ext, busyText) => {
    const f = fakeIo();
    await exportMindMap(kind, SAMPLE_MAP, layout, "学习之道", "dark", f.io);
    expect(f.saved.map((s) => [s.name, s.filter, s.ext])).toEqual([[name, filter, ext]]);
    expect(f.busy).toEqual([busyText, null]);
    expect(f.toasts).toHaveLength(1);
    for (const r of f.rasterized) {
      expect(r.scale).toBe(2);
      expect(r.svg).not.toMatch(/<a\b|<\/a>/);
    }
  });

  it("links the PDF's brand strip, and leaves the link out for an address that is not http(s)", async () => {
    const linked = fakeIo();
    await exportMindMap("pdf", SAMPLE_MAP, layout, "学习之道", "light", linked.io);
    const text = Buffer.from(linked.saved[0].content as Uint8Array).toString("latin1");
    expect(text).toContain("/URI (https://quillmar.app/download)");
    expect(linked.rasterized[0].type).toBe("image/jpeg");
    const unsafe = fakeIo(undefined, "javascript:alert(1)");
    await exportMindMap("pdf", SAMPLE_MAP, layout, "学习之道", "light", unsafe.io);
    expect(Buffer.from(unsafe.saved[0].content as Uint8Array).toString("latin1")).not.toContain("/Annots");
  });

  it.each<[SaveResult, string | null]>([
    [{ ok: false, canceled: true }, null],
    [{ ok: true, fallback: true, target: "/d/Quillmar 导出/a.svg" }, "SVG 矢量图 已放进「下载/Quillmar 导出」：/d/Quillmar 导出/a.svg"],
    [{ ok: true, target: "/d/a.svg" }, "已导出 SVG 矢量图：/d/a.svg"],
    [{ ok: false, error: "磁盘已满" }, "导出失败：磁盘已满"],
    [{ ok: false }, "导出失败：未知错误"],
  ])("tells the outcome %j", (result, message) => {
    expect(exportOutcome("SVG 矢量图", result)).toBe(message);
  });

  it("reports a failed picture and clears the busy text", async () => {
    const f = fakeIo();
    f.io.rasterize = async () => {
      throw new Error("SVG 载入失败（可能是画布尺寸过大）");
    };
    await exportMindMap("png", SAMPLE_MAP, layout, "学习之道", "dark", f.io);
    expect(f.toasts).toEqual(["导出失败：SVG 载入失败（可能是画布尺寸过大）"]);
    expect(f.busy.at(-1)).toBeNull();
    expect(f.saved).toHaveLength(0);
  });
});
