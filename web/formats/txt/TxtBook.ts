// Plain-text books: decode (guessing the encoding when asked to), find chapters, rejoin hard-wrapped
// lines, and hand the blocks to a flow book. Metadata stays empty; the reader shows the book's title.
import { FlowBook } from "../flow/FlowBook";
import { buildTxtSteps, type TxtContent } from "./paragraphs";
import { decodeText, sniffEncoding, type TextEncoding } from "./text";
import type { BookBytes } from "../types";

export type { BookBytes };

export async function readBytes(file: BookBytes): Promise<Uint8Array> {
  // views and buffers are told apart without instanceof: they may come from another realm (a frame, jsdom)
  if (ArrayBuffer.isView(file)) return new Uint8Array(file.buffer, file.byteOffset, file.byteLength);
  if (Object.prototype.toString.call(file) === "[object ArrayBuffer]") return new Uint8Array(file as ArrayBuffer);
  return new Uint8Array(await (file as Blob).arrayBuffer());
}

export class TxtBook extends FlowBook {
  /** The encoding actually used to decode (never "auto"). */
  encoding: Exclude<TextEncoding, "auto"> = "utf-8";

  static async load(file: BookBytes, encoding: TextEncoding | string = "auto"): Promise<TxtBook> {
    const bytes = await readBytes(file);
    return TxtBook.fromBytes(bytes, encoding);
  }

  static fromBytes(bytes: Uint8Array, encoding: TextEncoding | string = "auto"): TxtBook {
    const resolved = (encoding === "auto" ? sniffEncoding(bytes) : encoding) as Exclude<TextEncoding, "auto">;
    return TxtBook.fromText(decodeText(bytes, resolved), resolved);
  }

  /** A book of decoded text: the first stretch is built now, the rest while the first pages are read. */
  static fromText(text: string, encoding: Exclude<TextEncoding, "auto">): TxtBook {
    const content: TxtContent = { blocks: [], toc: [] };
    const steps = buildTxtSteps(text, { punctuation: "novel" }, content);
    const first = steps.next();
    const book = new TxtBook("paper");
    book.setContent(content.blocks, content.toc, first.done ? undefined : steps);
    book.encoding = encoding;
    return book;
  }
}
