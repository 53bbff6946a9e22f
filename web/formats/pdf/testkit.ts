// Node tests open PDFs with pdf.js's legacy build and the package's own character maps and fonts.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { setPdfRuntime, type PdfLib } from "./opener";

// paths go through strings: under jsdom the global URL is not Node's own
const pathOf = (rel: string) => fileURLToPath(new URL(rel, import.meta.url).href);
const pkg = pathOf("../../node_modules/pdfjs-dist/");

export function useNodePdfRuntime(): void {
  setPdfRuntime({
    lib: () => import("pdfjs-dist/legacy/build/pdf.mjs") as unknown as Promise<PdfLib>,
    cMapUrl: pkg + "cmaps/",
    standardFontDataUrl: pkg + "standard_fonts/",
  });
}

/** A committed fixture of fixtures/pdf. */
export const pdfFixture = (name: string): Uint8Array => new Uint8Array(readFileSync(pathOf(`../fixtures/pdf/${name}`)));
