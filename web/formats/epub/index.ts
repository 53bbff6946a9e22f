// EPUB books (EPUB 2 and 3): a ZIP of XHTML chapters, laid out as a flow book.
import { HEALTH_NOT_EPUB } from "../messages";
import { isEpubHeader, isZipHeader } from "../sniff";
import type { FormatModule } from "../types";

export const epub: FormatModule<"epub"> = {
  key: "epub",
  extensions: ["epub"],
  kind: "flow",
  sniff: (head) => isZipHeader(head.subarray(0, 4)),
  signature: isEpubHeader,
  healthMark: HEALTH_NOT_EPUB,
  importSteps: { read: "cover" },
  probe: async (source) => (await import("./probe")).probeEpub(source),
  open: async (source) => (await import("./EpubBook")).EpubBook.load(source),
  // the loader's code (the archive reader, the block walk) loads while the book's bytes are read
  warm: () => void import("./EpubBook").catch(() => {}),
};
