import { describe, expect, it } from "vitest";
import { READER_SETTINGS_DEFAULTS } from "../../store/records";
import { lastEvenPage, readerGeometry, spreadPage, type GeometryInput } from "./geometry";
import { pageCountText, stepTarget, pageLabel } from "./ReaderBottomBar";
import { titleLine } from "./ReaderTopBar";

const base = (over: Partial<GeometryInput> = {}, settings: Partial<GeometryInput["settings"]> = {}): GeometryInput => ({
  format: "txt",
  textMode: false,
  stage: { w: 1200, h: 800 },
  settings: { ...READER_SETTINGS_DEFAULTS, ...settings },
  mobile: false,
  innerWidth: 1200,
  landscape: true,
  ...over,
});

describe("reader geometry", () => {
  it.each([
    ["text + doublePage at 1200×800 → spread", base(), "spread"],
    ["text at 650×800 → single", base({ stage: { w: 650, h: 760 }, innerWidth: 650, landscape: false }), "flip"],
    ["text without doublePage → single", base({}, { doublePage: false }), "flip"],
    ["comic double on a phone → single", base({ format: "comic", mobile: true }, { comicMode: "double" }), "flip"],
    ["comic double, box ≥ 700 → spread", base({ format: "comic" }, { comicMode: "double", margin: 40 }), "spread"],
    ["comic double, box < 700 after margins → single", base({ format: "comic", stage: { w: 760, h: 800 } }, { comicMode: "double", margin: 40 }), "flip"],
    ["comic strip → strip", base({ format: "comic" }, { comicMode: "strip" }), "strip"],
    ["pdf scroll → strip", base({ format: "pdf" }, { pdfViewMode: "scroll" }), "strip"],
    ["pdf scroll in text mode → no strip", base({ format: "pdf", textMode: true }, { pdfViewMode: "scroll", doublePage: false }), "flip"],
  ])("%s", (_name, input, view) => {
    expect(readerGeometry(input).view).toBe(view);
  });

  // A PDF in text mode: "单双页" (`doublePage`, the choice its drawer shows) decides, not "PDF 模式"; the
  // width test is the PDF's (the box at least 700 wide), not the text books' (a landscape window).
  const textPdf = (over: Partial<GeometryInput>, settings: Partial<GeometryInput["settings"]>) =>
    base({ format: "pdf", textMode: true, ...over }, settings);
  it.each([
    ["doublePage on, PDF 模式 single → spread", textPdf({}, { doublePage: true, pdfViewMode: "single" }), "spread"],
    ["doublePage off, PDF 模式 double → single", textPdf({}, { doublePage: false, pdfViewMode: "double" }), "flip"],
    ["doublePage on, PDF 模式 scroll → spread (no strip in text mode)", textPdf({}, { pdfViewMode: "scroll" }), "spread"],
    ["box 699 wide → single", textPdf({ stage: { w: 699, h: 600 }, innerWidth: 699 }, {}), "flip"],
    ["box 700 wide → spread", textPdf({ stage: { w: 700, h: 600 }, innerWidth: 700 }, {}), "spread"],
    ["portrait window, box ≥ 700 → spread", textPdf({ stage: { w: 900, h: 1000 }, innerWidth: 900, landscape: false }, {}), "spread"],
    ["margin does not narrow the text box", textPdf({ stage: { w: 720, h: 600 }, innerWidth: 720 }, { margin: 160 }), "spread"],
    ["phone → single", textPdf({ mobile: true }, {}), "flip"],
  ])("PDF text mode: %s", (_name, input, view) => {
    expect(readerGeometry(input).view).toBe(view);
  });

  it("turns right to left only for comics set to rtl", () => {
    expect(readerGeometry(base({ format: "comic" }, { comicDirection: "rtl" })).rtl).toBe(true);
    expect(readerGeometry(base({ format: "pdf" }, { comicDirection: "rtl" })).rtl).toBe(false);
    expect(readerGeometry(base({}, { comicDirection: "rtl" })).rtl).toBe(false);
  });

  it("takes the margin off comic and PDF stages (at most 12 on a phone, never below 160)", () => {
    expect(readerGeometry(base({ format: "pdf" }, { margin: 40 })).box).toEqual({ w: 1120, h: 720 });
    expect(readerGeometry(base({ format: "pdf", mobile: true }, { margin: 40 })).box).toEqual({ w: 1176, h: 776 });
    expect(readerGeometry(base({ format: "pdf", stage: { w: 200, h: 180 } }, { margin: 64 })).box).toEqual({ w: 160, h: 160 });
    expect(readerGeometry(base({ format: "pdf" }, { margin: -5 })).box).toEqual({ w: 1200, h: 800 });
    expect(readerGeometry(base({}, { margin: 64 })).box).toEqual({ w: 1200, h: 800 });
  });

  it("sizes a text page CW wide and the box tall in page fit", () => {
    const g = readerGeometry(base());
    expect(g.cw).toBeCloseTo(576); // min(1200, 800 × 0.72, 820)
    expect(g.single.w).toBeCloseTo(576);
    expect(g.single.h).toBeCloseTo(800);
    expect(readerGeometry(base({ stage: { w: 3000, h: 2000 } })).cw).toBe(820);
  });

  it("sizes single and spread boxes by fit", () => {
    const pdf = (fitMode: string, customScale = 1) => readerGeometry(base({ format: "pdf", pageAspect: 0.5 }, { fitMode, customScale, margin: 0 }));
    expect(pdf("page").single).toEqual({ w: 400, h: 800 });
    expect(pdf("width").single).toEqual({ w: 1200, h: 2400 });
    expect(pdf("custom", 2).single).toEqual({ w: 800, h: 1600 });
    expect(pdf("custom", 4).single).toEqual({ w: 1200, h: 2400 });
    expect(pdf("page").spread).toEqual({ w: 400, h: 800 });
    expect(readerGeometry(base({ format: "pdf", pageAspect: 1 }, { fitMode: "page", margin: 0 })).spread).toEqual({ w: 460, h: 460 });
    expect(pdf("width").spread).toEqual({ w: 600, h: 1200 });
    expect(pdf("custom", 2).spread).toEqual({ w: 600, h: 1200 });
    const text = readerGeometry(base({}, { fitMode: "width" }));
    expect(text.spread).toEqual({ w: 600, h: 800 });
    expect(readerGeometry(base({}, { fitMode: "custom", customScale: 2 })).stripWidth).toBe(2400);
  });

  it("falls back to 0.707 for pages of unknown aspect", () => {
    expect(readerGeometry(base({ format: "comic" })).aspect).toBe(0.707);
    expect(readerGeometry(base({ format: "pdf", pageAspect: NaN, docAspect: 0 })).aspect).toBe(0.707);
    expect(readerGeometry(base({ format: "pdf", pageAspect: null, docAspect: 0.6 })).aspect).toBe(0.6);
  });
});

describe("page steps", () => {
  it("keeps spreads on even pages", () => {
    expect(spreadPage(5)).toBe(4);
    expect(spreadPage(4)).toBe(4);
    expect([0, 1, 2, 7, 8].map(lastEvenPage)).toEqual([0, 0, 0, 6, 6]);
  });

  it.each([
    [0, 10, false, -1, null],
    [0, 10, false, 1, 1],
    [9, 10, false, 1, null],
    [0, 0, false, 1, null],
    [0, 0, false, -1, null],
    [4, 9, true, 1, 6],
    [6, 9, true, 1, 8],
    [8, 9, true, 1, null],
    [8, 10, true, 1, null],
    [0, 10, true, -1, null],
    [0, 0, true, 1, null],
  ])("page %i of %i (spread %s) step %i → %s", (page, count, spread, dir, target) => {
    expect(stepTarget(page, count, spread, dir as 1 | -1)).toBe(target);
  });

  it("labels a spread with both pages, an empty book as 1", () => {
    expect(pageLabel(4, 10, true)).toBe("5-6");
    expect(pageLabel(8, 9, true)).toBe("9");
    expect(pageLabel(0, 0, false)).toBe("1");
  });

  it("shows a page count only once the layout that counts the pages is complete", () => {
    expect(pageCountText(6, false)).toBe("…");
    expect(pageCountText(412)).toBe("412");
    expect(titleLine("", "txt", 6, undefined, false)).toBe("未知作者 · TXT · … 页");
    expect(titleLine("某人", "pdf", 310, 120)).toBe("某人 · PDF · 120 页 · 重排 310 页");
  });
});
