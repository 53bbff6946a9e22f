// Markdown books: decoded like plain text (the stored encoding, or a guessed one for "auto"), read by the
// line-based Markdown reader, laid out as a flow book with the headings as its table of contents.
import { FlowBook } from "../flow/FlowBook";
import { decodeText, sniffEncoding, type TextEncoding } from "../txt/text";
import { readBytes } from "../txt/TxtBook";
import type { BookBytes } from "../types";
import { buildTree, parseMarkdown } from "./markdown";

export class MarkdownBook extends FlowBook {
  /** The encoding actually used to decode (never "auto"). */
  encoding: Exclude<TextEncoding, "auto"> = "utf-8";

  static async load(file: BookBytes, encoding: TextEncoding | string = "auto"): Promise<MarkdownBook> {
    const bytes = await readBytes(file);
    const resolved = (encoding === "auto" ? sniffEncoding(bytes) : encoding) as Exclude<TextEncoding, "auto">;
    const { blocks, toc } = parseMarkdown(decodeText(bytes, resolved));
    const book = new MarkdownBook("paper");
    book.setContent(blocks, buildTree(toc));
    book.encoding = resolved;
    return book;
  }
}
