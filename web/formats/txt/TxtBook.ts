// Plain-text books: decode (guessing the encoding when asked to), find chapters, rejoin hard-wrapped
// lines, and hand the content to a flow book. Metadata stays empty; the reader shows the book's title.
// The file is decoded a stretch at a time as the blocks are built, so the first pages need only its start:
// a large stored file is read in two parts, its head before the book opens and the rest behind it.
import { FlowBook } from "../flow/FlowBook";
import type { FlowContent } from "../flow/content";
import { LIMITS } from "../messages";
import type { BookBytes } from "../types";
import { StillReading, decodeInChunks } from "./decoding";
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

type TxtFlowContent = FlowContent & { encoding: Resolved };

/**
 * The bytes of a large file read before its book opens: they hold the encoding's whole sample and, in
 * any book with lines, the text of the first pages many times over.
 */
export const HEAD_BYTES = 2 * LIMITS.sniffBytes;

/**
 * The content of decoded text: the first stretch is built now, the rest as the book asks for it. With
 * `arriving`, the rest of the text is not decodable until it settles: until then a step of the rest
 * builds nothing and gives that promise (the book steps again once it has settled).
 */
export function txtContent(text: string | TextChunks, encoding: Resolved, arriving?: { ready(): boolean; failed(): boolean; wait: Promise<unknown> }): TxtFlowContent {
  const content: TxtContent = { blocks: [], toc: [] };
  const steps = buildTxtSteps(text, { punctuation: "novel" }, content);
  const first = steps.next();
  let ended = false;
  const rest: Iterator<unknown> = arriving
    ? {
        next: () => {
          if (!arriving.ready()) return { done: false, value: arriving.wait };
          const step = steps.next();
          // a book cut short by an unreadable rest says so where it ends, instead of just stopping
          if (step.done && arriving.failed() && !ended) {
            ended = true;
            content.blocks.push({ type: "p", text: TAIL_UNREAD_NOTICE });
            return { done: false, value: undefined };
          }
          return step;
        },
      }
    : steps;
  return { blocks: content.blocks, rawToc: content.toc, rest: first.done ? undefined : rest, encoding };
}

/** The content of a file's bytes, decoded as it is built. */
export function txtContentOfBytes(bytes: Uint8Array, encoding: TextEncoding | string = "auto"): TxtFlowContent {
  const resolved = (encoding === "auto" ? sniffEncoding(bytes) : encoding) as Resolved;
  return txtContent(decodeInChunks(bytes, resolved), resolved);
}

/**
 * The content of a file whose first bytes are in and whose rest is still being read: the encoding and
 * the first stretch from the head. Throws StillReading when the first stretch needs more than the head
 * (a file of very long lines).
 */
export function txtContentOfHead(head: Uint8Array, tail: Promise<Uint8Array | null>, encoding: TextEncoding | string = "auto"): TxtFlowContent {
  const resolved = (encoding === "auto" ? sniffEncoding(head) : encoding) as Resolved;
  let rest: Uint8Array | null = null;
  let failed = false;
  const wait = tail.then((read) => {
    rest = read ?? new Uint8Array(0);
    failed = read === null;
  });
  return txtContent(decodeInChunks(head, resolved, undefined, () => rest), resolved, { ready: () => rest !== null, failed: () => failed, wait });
}

const isBlob = (file: BookBytes): file is Blob => typeof (file as Blob).slice === "function" && typeof (file as Blob).size === "number";

/** The last paragraph of a book whose file could be read only in part. */
export const TAIL_UNREAD_NOTICE = "（这本书的文件只读出了前面一部分，后面的内容没能读取，书在这里中断。请关闭后重新打开；仍然如此时，请重新导入这本书。）";

/**
 * The rest of a stored file after its head, read a second time when the first read fails; null when it
 * cannot be read: the book then ends where the head ends, with a paragraph that says so.
 */
async function readTail(file: Blob): Promise<Uint8Array | null> {
  for (let attempt = 1; ; attempt++) {
    try {
      return new Uint8Array(await file.slice(HEAD_BYTES).arrayBuffer());
    } catch (err) {
      if (attempt < 2) continue;
      console.error("[txt] the rest of the file could not be read; the book ends after its first part", err);
      return null;
    }
  }
}

export const TxtBook = {
  async load(file: BookBytes, encoding: TextEncoding | string = "auto"): Promise<TxtBook> {
    if (!isBlob(file) || file.size <= HEAD_BYTES) return TxtBook.fromBytes(await readBytes(file), encoding);
    const head = new Uint8Array(await file.slice(0, HEAD_BYTES).arrayBuffer());
    const tail = readTail(file);
    try {
      return FlowBook.fromContent(txtContentOfHead(head, tail, encoding)) as TxtBook;
    } catch (err) {
      if (!(err instanceof StillReading)) throw err;
      const rest = (await tail) ?? new Uint8Array(0);
      const whole = new Uint8Array(head.length + rest.length);
      whole.set(head);
      whole.set(rest, head.length);
      return TxtBook.fromBytes(whole, encoding);
    }
  },

  fromBytes(bytes: Uint8Array, encoding: TextEncoding | string = "auto"): TxtBook {
    return FlowBook.fromContent(txtContentOfBytes(bytes, encoding)) as TxtBook;
  },

  fromText(text: string | TextChunks, encoding: Resolved): TxtBook {
    return FlowBook.fromContent(txtContent(text, encoding)) as TxtBook;
  },
};
