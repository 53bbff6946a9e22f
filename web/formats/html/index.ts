// Web pages (.html, .htm) and HTMLZ packages, laid out as a flow book.
import { notReady } from "../notReady";
import type { FormatModule } from "../types";

export const html: FormatModule<"html"> = {
  key: "html",
  extensions: ["html", "htm", "htmlz"],
  kind: "flow",
  open: notReady("html"),
};
