import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServedPage } from "./harness";
import { collectAnnotations } from "../notes/annotations/collect";
import { fakeRepo } from "../notes/annotations/fixture";
import { buildAnnotationHtml } from "../notes/annotations/html";
import { DEFAULT_PRINT_OPTIONS, type PrintOptions } from "../notes/annotations/printOptions";

// The print page of an annotation export laid out by Chromium's print engine, read back with poppler.
describe("annotation print layout in Chromium", () => {
  const served = useServedPage();
  const dir = mkdtempSync(join(tmpdir(), "qm-print-"));

  async function printed(options: PrintOptions, name: string): Promise<{ pages: number; text: string }> {
    const page = await served.session.browser.newPage();
    try {
      await page.setContent(buildAnnotationHtml(collectAnnotations(fakeRepo(), {}, Date.UTC(2026, 2, 7, 2)), options));
      const path = join(dir, `${name}.pdf`);
      writeFileSync(path, await page.pdf({ preferCSSPageSize: true }));
      const info = execFileSync("pdfinfo", [path], { encoding: "utf8" });
      // pdftotext drops the blanks between CJK characters: compare without white space
      const text = execFileSync("pdftotext", [path, "-"], { encoding: "utf8" }).replace(/\s+/g, "");
      return { pages: Number(/^Pages:\s+(\d+)/m.exec(info)![1]), text };
    } finally {
      await page.close();
    }
  }

  it("numbers pages only with page numbers on, and starts each book on a new page only with one book a page", async () => {
    const full = await printed(DEFAULT_PRINT_OPTIONS, "full");
    const packed = await printed({ ...DEFAULT_PRINT_OPTIONS, pageNumbers: false, bookPerPage: false }, "packed");
    expect(full.pages).toBe(4);
    expect(full.text).toContain(`第1页/共${full.pages}页`);
    expect(full.text).toContain("《PDF书》");
    expect(packed.pages).toBeLessThan(full.pages);
    expect(packed.text).not.toMatch(/第\d+页\/共/);
    expect(packed.text).toContain("《空书》");
    // two PDFs of CJK text from Chromium's print engine: slow on a busy machine, and no figure is measured here
  }, 180_000);
});
