import { readFileSync } from "node:fs";
import { beforeAll, describe, expect, it } from "vitest";
import { pdfFixture, useNodePdfRuntime } from "../formats/pdf/testkit";
import { checkPdfScanned, probePdfScanned } from "./scanProbe";

const own = (name: string) => new Uint8Array(readFileSync(new URL(`./fixtures/${name}`, import.meta.url)));

beforeAll(() => useNodePdfRuntime());

describe("probePdfScanned", () => {
  it.each([
    ["19 characters and a JPEG over two pages", own("text19-image.pdf"), { pages: 2, textChars: 19, scanned: true }],
    ["20 characters and a JPEG", own("text20-image.pdf"), { pages: 2, textChars: 20, scanned: false }],
    ["drawings only", own("vector.pdf"), { pages: 2, textChars: 0, scanned: false }],
    ["spaces and line breaks only, with a picture", own("spaces-image.pdf"), { pages: 2, textChars: 0, scanned: true }],
    ["one page with a picture", own("one-page.pdf"), { pages: 1, textChars: 0, scanned: true }],
    ["a picture past the sampled pages", own("image-on-third.pdf"), { pages: 3, textChars: 0, scanned: false }],
    ["an inline picture", own("inline-image.pdf"), { pages: 2, textChars: 0, scanned: true }],
    ["a scan made of page images", pdfFixture("scanned.pdf"), { pages: 3, textChars: 0, scanned: true }],
    ["a text PDF", pdfFixture("plain45.pdf"), { pages: 45, scanned: false }],
    ["Chinese text in a font that is not embedded", pdfFixture("cjk-cid.pdf"), { pages: 1, scanned: false }],
  ])("%s", async (_, bytes, want) => {
    expect(await probePdfScanned(bytes)).toMatchObject(want);
  });

  it("reads a Blob and leaves the caller's bytes usable", async () => {
    const bytes = own("one-page.pdf");
    expect((await probePdfScanned(new Blob([bytes]))).scanned).toBe(true);
    expect((await probePdfScanned(bytes)).scanned).toBe(true);
    expect(bytes.byteLength).toBeGreaterThan(0);
  });

  it("throws on what is not a PDF; checkPdfScanned answers not scanned with 0 pages", async () => {
    const junk = new TextEncoder().encode("%PDF-1.4\nnot really a pdf");
    await expect(probePdfScanned(new TextEncoder().encode("hello"))).rejects.toBeTruthy();
    expect(await checkPdfScanned(junk)).toEqual({ pages: 0, scanned: false });
    expect(await checkPdfScanned(own("text19-image.pdf"))).toEqual({ pages: 2, scanned: true });
  });
});
