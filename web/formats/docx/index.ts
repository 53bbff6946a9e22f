// Word documents (.docx): a ZIP of WordprocessingML, laid out as a flow book.
import { notReady } from "../notReady";
import { isDocxHeader, isZipHeader } from "../sniff";
import type { FormatModule } from "../types";

export const docx: FormatModule<"docx"> = {
  key: "docx",
  extensions: ["docx"],
  kind: "flow",
  sniff: isZipHeader,
  signature: isDocxHeader,
  open: notReady("docx"),
};
