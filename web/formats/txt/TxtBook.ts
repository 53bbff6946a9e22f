// Plain-text books: decode (guessing the encoding when asked to), find chapters, rejoin hard-wrapped
// lines, and hand the blocks to a flow book. Metadata stays empty; the reader shows the book's title.
import { FlowBook } from "../flow/FlowBook";
import { decodeInChunks } from "./decoding";
import { buildTxtSteps, type TextChunks, type TxtContent } from "./paragraphs";
import { sniffEncoding, type TextEncoding } from "./text";

export type BookBytes = Blob | ArrayBuffer | Uint8Array;

export async function readBytes(file: BookBytes): Promise<Uint8Array> {
  if (file instanceof Uint8Array) return file;
  if (file instanceof ArrayBuffer) return new Uint8Array(file);
  return new Uint8Array(await file.arrayBuffer());
}

export class TxtBook extends FlowBook {
  /** The encoding actually used to decode (never "auto"). */
  encoding: Exclude<TextEncoding, "auto"> = "utf-8";

  static async load(file: BookBytes, encoding: TextEncoding | string = "auto"): Promise<TxtBook> {
    const bytes = await readBytes(file);
    return TxtBook.fromBytes(bytes, encoding);
  }

  /** A book of a file's bytes, decoded as it is built: the first pages need only the file's first stretch. */
  static fromBytes(bytes: Uint8Array, encoding: TextEncoding | string = "auto"): TxtBook {
    const resolved = (encoding === "auto" ? sniffEncoding(bytes) : encoding) as Exclude<TextEncoding, "auto">;
    return TxtBook.fromText(decodeInChunks(bytes, resolved), resolved);
  }

  /** A book of decoded text: the first stretch is built now, the rest while the first pages are read. */
  static fromText(text: string | TextChunks, encoding: Exclude<TextEncoding, "auto">): TxtBook {
    const content: TxtContent = { blocks: [], toc: [] };
    const steps = buildTxtSteps(text, { punctuation: "novel" }, content);
    const first = steps.next();
    const book = new TxtBook("paper");
    book.setContent(content.blocks, content.toc, first.done ? undefined : steps);
    book.encoding = encoding;
    return book;
  }
}
