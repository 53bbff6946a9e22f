// PDF books: fixed pages rendered by pdf.js, which `open` loads on demand.
import { EMPTY_FILE, HEALTH_NOT_PDF } from "../messages";
import { describeFileHeader, hasPdfHeader } from "../sniff";
import type { FormatModule } from "../types";
import { notPdfMessage } from "./errors";

export const pdf: FormatModule<"pdf"> = {
  key: "pdf",
  extensions: ["pdf"],
  kind: "paged",
  pageSettings: "pdf",
  sniff: hasPdfHeader,
  signature: hasPdfHeader,
  refuse: (head, size) => (size === 0 ? EMPTY_FILE : hasPdfHeader(head) ? "" : notPdfMessage(describeFileHeader(head), size)),
  healthMark: HEALTH_NOT_PDF,
  importSteps: { check: "head", read: "metadata" },
  ocrCopies: true,
  probe: async (source) => ({ ok: true, reason: "", ...(await (await import("./probe")).probePdfForImport(source)) }),
  // the first page can be drawn before the information entries and the scanned test are in (`settled`)
  open: async (source) => (await import("./PdfBook")).PdfBook.open(source),
  // pdf.js and its worker take longer to start than a small PDF takes to open; the book's own code loads too;
  // while the page is idle a sample page is drawn through them as well
  warm: (idle) => {
    void import("./PdfBook").catch(() => {});
    if (idle?.()) return import("./warmUp").then((w) => w.warmPdfEngine(idle), () => {});
    void import("./opener").then((o) => o.warmPdfRuntime(), () => {});
  },
};
