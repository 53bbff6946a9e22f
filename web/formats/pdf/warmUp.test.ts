import { describe, expect, it } from "vitest";
import { openPdfDocument } from "./opener";
import { usePdfTestRuntime } from "./testkit";
import { samplePdf, warmPdfEngine } from "./warmUp";

usePdfTestRuntime();

describe("the PDF warm-up's sample", () => {
  it("is a well-formed PDF: every cross-reference entry points at its object", () => {
    const text = new TextDecoder().decode(samplePdf());
    const xref = Number(/startxref\n(\d+)/.exec(text)![1]);
    const entries = text.slice(xref).split("\n").slice(3).filter((l) => / n $/.test(l));
    expect(entries.length).toBe(8);
    entries.forEach((line, i) => expect(text.startsWith(`${i + 1} 0 obj`, Number(line.slice(0, 10)))).toBe(true));
  });

  it("opens in pdf.js with its Type 3 text read through its ToUnicode map", async () => {
    const doc = await openPdfDocument(samplePdf());
    try {
      const content = await (await doc.getPage(1)).getTextContent();
      expect(content.items.map((it) => ("str" in it ? it.str : "")).join("").replace(/\s+/g, "")).toBe("书页页书书页页书书页");
    } finally {
      await doc.destroy();
    }
  });

  it("warms without throwing, also where nothing can draw", async () => {
    await expect(warmPdfEngine()).resolves.toBeUndefined();
  });
});
