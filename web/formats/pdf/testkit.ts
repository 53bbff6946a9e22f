// Node tests open PDFs with pdf.js's legacy build and the package's own character maps and fonts.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, vi } from "vitest";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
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

/**
 * Sets up the pdf.js tests of the enclosing block: pdf.js's Node runtime and a fake platform before them, the
 * platform restored after them, and time-outs that leave room for loading and first parsing pdf.js's large
 * legacy build on a busy machine (for the whole file).
 */
export function usePdfTestRuntime(): void {
  vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });
  let fake: FakePlatform | null = null;
  beforeAll(() => {
    useNodePdfRuntime();
    fake = installFakePlatform();
  });
  afterAll(() => fake?.restore());
}

/** A committed fixture of fixtures/pdf. */
export const pdfFixture = (name: string): Uint8Array => new Uint8Array(readFileSync(pathOf(`../fixtures/pdf/${name}`)));
