// Kindle books (.mobi, .azw3): a Palm database holding HTML, laid out as a flow book.
import { isMobiHeader } from "../sniff";
import type { FormatModule } from "../types";

export const mobi: FormatModule<"mobi"> = {
  key: "mobi",
  extensions: ["mobi", "azw3"],
  kind: "flow",
  sniff: isMobiHeader,
  signature: isMobiHeader,
  importSteps: { check: "probe", read: "cover" },
  probe: async (source) => (await import("./probe")).probeMobi(source),
  open: async (source) => (await import("./open")).openMobiBook(source),
};
