// Word documents (.docx): a ZIP of WordprocessingML, laid out as a flow book.
import { isDocxHeader, isZipHeader } from "../sniff";
import type { FormatModule } from "../types";

export const docx: FormatModule<"docx"> = {
  key: "docx",
  extensions: ["docx"],
  kind: "flow",
  sniff: isZipHeader,
  signature: isDocxHeader,
  open: async (source) => (await import("./open")).openDocxBook(source),
};
