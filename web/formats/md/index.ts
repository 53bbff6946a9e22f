// Markdown books (.md, .markdown): headings, lists and paragraphs as a flow book.
import { notReady } from "../notReady";
import type { FormatModule } from "../types";

export const md: FormatModule<"md"> = {
  key: "md",
  extensions: ["md", "markdown"],
  kind: "flow",
  open: notReady("md"),
};
