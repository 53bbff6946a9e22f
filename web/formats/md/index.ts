// Markdown books (.md, .markdown): headings, lists and paragraphs as a flow book.
import type { FormatModule } from "../types";

export const md: FormatModule<"md"> = {
  key: "md",
  extensions: ["md", "markdown"],
  kind: "flow",
  open: async (source, o) => (await import("./MarkdownBook")).MarkdownBook.load(source, o.encoding ?? "auto"),
};
