// The one way every part of the app opens a PDF with pdf.js: its worker, character maps and standard font data
// come from the app's own assets (so Chinese PDFs with non-embedded fonts show and extract their text), and
// font programs are never compiled with eval (the desktop's content policy forbids it anyway).
import type { PDFDocumentProxy, PDFWorker } from "pdfjs-dist";
import workerSrc from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import { perfMark } from "../perfMark";

export type PdfLib = typeof import("pdfjs-dist");

export interface PdfRuntime {
  /** pdf.js itself, ready to open documents (worker configured). */
  lib(): Promise<PdfLib>;
  /** Folders (ending in "/") of pdf.js's packed character maps and of its standard font data. */
  cMapUrl: string;
  standardFontDataUrl: string;
  /**
   * The worker every document is opened on, kept between documents (starting one and loading pdf.js into it
   * is most of a small PDF's opening); none opens each document on a worker of its own.
   */
  worker?(pdfjs: PdfLib): PDFWorker;
}

/** Where the build puts pdf.js's data files, relative to the page. */
export const PDFJS_ASSET_DIR = "pdfjs/";

function browserRuntime(): PdfRuntime {
  const base = typeof document !== "undefined" ? document.baseURI : globalThis.location?.href ?? "http://localhost/";
  let lib: Promise<PdfLib> | null = null;
  let worker: PDFWorker | null = null;
  // The worker's script starts loading and compiling at once, while pdf.js itself still loads here (the
  // worker's is the larger script and its start is what an opening waits for); pdf.js then takes the
  // running worker as its port.
  let port: Worker | null = null;
  /** The port the current worker runs on. */
  let ported: Worker | null = null;
  const startPort = () => {
    try {
      port = new Worker(workerSrc, { type: "module" });
    } catch {
      // pdf.js starts its own worker
    }
  };
  return {
    lib: () => {
      if (!lib) {
        startPort();
        lib = import("pdfjs-dist").then((pdfjs) => {
          pdfjs.GlobalWorkerOptions.workerSrc = workerSrc;
          return pdfjs;
        });
      }
      return lib;
    },
    cMapUrl: new URL(PDFJS_ASSET_DIR + "cmaps/", base).href,
    standardFontDataUrl: new URL(PDFJS_ASSET_DIR + "standard_fonts/", base).href,
    worker: (pdfjs) => {
      if (worker && !worker.destroyed) return worker;
      // a destroyed worker lets go of its port without ending it; the next one is pdf.js's own
      ported?.terminate();
      ported = port;
      port = null;
      const next = (ported && pdfjs.PDFWorker.fromPort({ port: ported })) || new pdfjs.PDFWorker();
      worker = next;
      return next;
    },
  };
}

let runtime: PdfRuntime | null = null;

export function pdfRuntime(): PdfRuntime {
  return (runtime ??= browserRuntime());
}

/** Replaces the runtime (Node tests use pdf.js's legacy build and the package's own data folders). */
export function setPdfRuntime(next: PdfRuntime | null): void {
  runtime = next;
}

/** Loads pdf.js and starts its worker ahead of a first document (an opening then finds them ready). */
export function warmPdfRuntime(): void {
  const rt = pdfRuntime();
  void rt
    .lib()
    .then((pdfjs) => rt.worker?.(pdfjs))
    .catch(() => {});
}

/**
 * Opens a PDF from its bytes. pdf.js takes over the buffer it is given, so it gets a copy and the caller's
 * bytes stay usable. Errors are pdf.js's own (PasswordException, InvalidPDFException, …).
 */
export async function openPdfDocument(bytes: Uint8Array): Promise<PDFDocumentProxy> {
  const rt = pdfRuntime();
  const pdfjs = await rt.lib();
  perfMark("qm:pdf:lib");
  const task = pdfjs.getDocument({
    data: bytes.slice(),
    worker: rt.worker?.(pdfjs),
    cMapUrl: rt.cMapUrl,
    cMapPacked: true,
    standardFontDataUrl: rt.standardFontDataUrl,
    isEvalSupported: false,
  });
  return task.promise;
}
