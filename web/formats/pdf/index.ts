// PDF books: fixed pages. The loader is not part of this build yet.
import { EMPTY_FILE, HEALTH_NOT_PDF, notPdfFile, refusalSizeText } from "../messages";
import { notReady } from "../notReady";
import { describeFileHeader, hasPdfHeader } from "../sniff";
import type { FormatModule } from "../types";

export const pdf: FormatModule<"pdf"> = {
  key: "pdf",
  extensions: ["pdf"],
  kind: "paged",
  pageSettings: "pdf",
  sniff: hasPdfHeader,
  signature: hasPdfHeader,
  refuse: (head, size) =>
    size === 0 ? EMPTY_FILE : hasPdfHeader(head) ? "" : notPdfFile(describeFileHeader(head), refusalSizeText(size)),
  healthMark: HEALTH_NOT_PDF,
  importSteps: { check: "head", read: "metadata" },
  ocrCopies: true,
  open: notReady("pdf"),
};
