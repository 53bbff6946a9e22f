// The import's PDF probe in Node (pdf.js's legacy build): metadata of any size, a first-page cover only up
// to 80 MiB, the header looked for in the first 1,024 bytes, and never a throw.
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { setPlatform } from "../platform";
import { PDF_COVER_MAX_BYTES, probePdfForImport } from "./probe";
import { pdfFixture, useNodePdfRuntime } from "./testkit";

beforeAll(() => useNodePdfRuntime());
let restore = () => {};
afterEach(() => restore());

/** The fixture's bytes behind a Blob-like of any stated size. */
const sized = (bytes: Uint8Array, size: number) => ({ size, arrayBuffer: async () => bytes.slice().buffer }) as unknown as Blob;

function recordCanvases() {
  const made: [number, number][] = [];
  restore = setPlatform({
    createCanvas: (w, h) => {
      made.push([w, h]);
      return null;
    },
  });
  return made;
}

// the first test loads pdf.js, which takes a while on a busy machine
describe("PDF import probe", { timeout: 30_000 }, () => {
  it("reads metadata of a 100 MiB file without making a cover", async () => {
    const made = recordCanvases();
    const probe = await probePdfForImport(sized(pdfFixture("outline.pdf"), 100 * 1048576));
    expect(probe.pageCount).toBeGreaterThan(0);
    expect(probe.cover).toBe("");
    expect(made).toEqual([]);
  });

  it("makes the first page of a 2 MiB file into a cover within 360 × 360", async () => {
    const made = recordCanvases();
    const probe = await probePdfForImport(sized(pdfFixture("outline.pdf"), 2 * 1048576));
    expect(probe.pageCount).toBeGreaterThan(0);
    expect(made).toHaveLength(1);
    expect(Math.max(...made[0])).toBeLessThanOrEqual(360);
    expect(Math.max(...made[0])).toBeGreaterThanOrEqual(359);
    expect(PDF_COVER_MAX_BYTES).toBe(80 * 1048576);
  });

  it.each([
    ["a header at byte 700", 700, true],
    ["a header at byte 1100", 1100, false],
  ])("probes a file with %s only when it is within the first 1,024 bytes", async (_, at, found) => {
    recordCanvases();
    const pdf = pdfFixture("outline.pdf");
    const bytes = new Uint8Array(at + pdf.length);
    bytes.fill(0x20, 0, at);
    bytes.set(pdf, at);
    const probe = await probePdfForImport(bytes);
    expect(probe.pageCount > 0).toBe(found);
  });

  it("gives the empty values for an empty or broken file", async () => {
    const empty = { title: "", author: "", pageCount: 0, cover: "" };
    expect(await probePdfForImport(new Uint8Array(0))).toEqual(empty);
    expect(await probePdfForImport(new TextEncoder().encode("%PDF-1.7 broken"))).toEqual(empty);
  });
});
