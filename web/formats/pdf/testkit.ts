// Node tests open PDFs with pdf.js's legacy build and the package's own character maps and fonts.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { setPdfRuntime, type PdfLib } from "./opener";

const pkg = fileURLToPath(new URL("../../node_modules/pdfjs-dist/", import.meta.url));

export function useNodePdfRuntime(): void {
  setPdfRuntime({
    lib: () => import("pdfjs-dist/legacy/build/pdf.mjs") as unknown as Promise<PdfLib>,
    cMapUrl: pkg + "cmaps/",
    standardFontDataUrl: pkg + "standard_fonts/",
  });
}

/** A committed fixture of fixtures/pdf. */
export const pdfFixture = (name: string): Uint8Array => new Uint8Array(readFileSync(new URL(`../fixtures/pdf/${name}`, import.meta.url)));
