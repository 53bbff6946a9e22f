// Web pages (.html, .htm) and HTMLZ packages, laid out as a flow book.
import type { FormatModule } from "../types";

export const html: FormatModule<"html"> = {
  key: "html",
  extensions: ["html", "htm", "htmlz"],
  kind: "flow",
  open: async (source, o) => (await import("./open")).openHtmlBook(source, o.encoding, o.basePath),
};
