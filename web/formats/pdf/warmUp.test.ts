import { describe, expect, it, vi } from "vitest";
import { openPdfDocument, pdfRuntime } from "./opener";
import { usePdfTestRuntime } from "./testkit";
import { WARM_ROUNDS, warmPdfEngine } from "./warmUp";
import { samplePdf } from "./warmUpSample";

usePdfTestRuntime();

describe("the PDF warm-up's sample", () => {
  it("is a well-formed PDF: every cross-reference entry points at its object", () => {
    const text = new TextDecoder().decode(samplePdf().bytes);
    const xref = Number(/startxref\n(\d+)/.exec(text)![1]);
    const entries = text.slice(xref).split("\n").slice(3).filter((l) => / n $/.test(l));
    expect(entries.length).toBe(Number(/\/Size (\d+)/.exec(text)![1]) - 1);
    entries.forEach((line, i) => expect(text.startsWith(`${i + 1} 0 obj`, Number(line.slice(0, 10)))).toBe(true));
  });

  it("sets its text as browsers print Chinese: dozens of Type 3 fonts of curved glyphs, read through their ToUnicode maps", async () => {
    const sample = samplePdf();
    const doc = await openPdfDocument(sample.bytes);
    try {
      const page = await doc.getPage(1);
      const content = await page.getTextContent();
      expect(content.items.map((it) => ("str" in it ? it.str : "")).join("").replace(/\s+/g, "")).toBe(sample.lines.join(""));
      expect(new Set(sample.lines.join("")).size).toBeGreaterThan(60);
      // a style for every font
      expect(Object.keys(content.styles).length).toBeGreaterThanOrEqual(24);
    } finally {
      await doc.destroy();
    }
  });

  it("warms without throwing, also where nothing can draw", async () => {
    await expect(warmPdfEngine()).resolves.toBeUndefined();
  });

  // a book opened meanwhile has the engine to itself: the sample runs again only while the page stays idle
  it.each([
    ["stays idle", [true, true, true, true, true], WARM_ROUNDS],
    ["is busy from the start", [false], 1],
    ["turns busy after the second round", [true, false], 2],
  ])("runs the sample as often as the page %s", async (_, answers, rounds) => {
    const lib = vi.spyOn(pdfRuntime(), "lib");
    const idle = vi.fn(() => answers.shift() ?? false);
    try {
      await warmPdfEngine(idle);
      expect(lib).toHaveBeenCalledTimes(rounds);
    } finally {
      lib.mockRestore();
    }
  });
});
