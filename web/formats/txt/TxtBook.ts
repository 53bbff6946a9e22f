// Plain-text books: decode (guessing the encoding when asked to), find chapters, rejoin hard-wrapped
// lines, and hand the content to a flow book. Metadata stays empty; the reader shows the book's title.
// The file is decoded a stretch at a time as the blocks are built, so the first pages need only its start.
import { FlowBook } from "../flow/FlowBook";
import type { FlowContent } from "../flow/content";
import type { BookBytes } from "../types";
import { decodeInChunks } from "./decoding";
import { buildTxtSteps, type TextChunks, type TxtContent } from "./paragraphs";
import { sniffEncoding, type TextEncoding } from "./text";

export type { BookBytes };

export async function readBytes(file: BookBytes): Promise<Uint8Array> {
  // views and buffers are told apart without instanceof: they may come from another realm (a frame, jsdom)
  if (ArrayBuffer.isView(file)) return new Uint8Array(file.buffer, file.byteOffset, file.byteLength);
  if (Object.prototype.toString.call(file) === "[object ArrayBuffer]") return new Uint8Array(file as ArrayBuffer);
  return new Uint8Array(await (file as Blob).arrayBuffer());
}

type Resolved = Exclude<TextEncoding, "auto">;

/** A plain-text book: a flow book whose `encoding` is the one actually used to decode (never "auto"). */
export type TxtBook = FlowBook & { encoding: Resolved };

/** The content of decoded text: the first stretch is built now, the rest as the book asks for it. */
export function txtContent(text: string | TextChunks, encoding: Resolved): FlowContent & { encoding: Resolved } {
  const content: TxtContent = { blocks: [], toc: [] };
  const steps = buildTxtSteps(text, { punctuation: "novel" }, content);
  const first = steps.next();
  return { blocks: content.blocks, rawToc: content.toc, rest: first.done ? undefined : steps, encoding };
}

/** The content of a file's bytes, decoded as it is built. */
export function txtContentOfBytes(bytes: Uint8Array, encoding: TextEncoding | string = "auto"): FlowContent & { encoding: Resolved } {
  const resolved = (encoding === "auto" ? sniffEncoding(bytes) : encoding) as Resolved;
  return txtContent(decodeInChunks(bytes, resolved), resolved);
}

export const TxtBook = {
  async load(file: BookBytes, encoding: TextEncoding | string = "auto"): Promise<TxtBook> {
    return TxtBook.fromBytes(await readBytes(file), encoding);
  },

  fromBytes(bytes: Uint8Array, encoding: TextEncoding | string = "auto"): TxtBook {
    return FlowBook.fromContent(txtContentOfBytes(bytes, encoding)) as TxtBook;
  },

  fromText(text: string | TextChunks, encoding: Resolved): TxtBook {
    return FlowBook.fromContent(txtContent(text, encoding)) as TxtBook;
  },
};
