// Plain-text books: decode (guessing the encoding when asked to), find chapters, rejoin hard-wrapped
// lines, and hand the content to a flow book. Metadata stays empty; the reader shows the book's title.
// The file is decoded a stretch at a time as the blocks are built, so the first pages need only its start:
// of a large stored file the head is read before the book opens, and the whole file again when the rest is
// needed (a file changed in between ends the book after its head).
import { isInMemory, rangesOf, readBytes } from "../bytes";
import { FlowBook } from "../flow/FlowBook";
import type { FlowContent } from "../flow/content";
import { LIMITS } from "../messages";
import { afterFrames } from "../schedule";
import type { BookBytes, RangedBytes } from "../types";
import { StillReading, decodeInChunks } from "./decoding";
import { buildTxtSteps, type TextChunks, type TxtContent } from "./paragraphs";
import { sniffEncoding, type TextEncoding } from "./text";

export type { BookBytes };
export { readBytes };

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
 * The longest wait for the frames before the rest of a file is asked for (a hidden page paints none; nor does
 * WebKitGTK while tasks keep coming), ms.
 */
const REST_READ_WAIT_MS = 500;

/**
 * The rest of a file not read yet: whether it is in, the paragraph the book ends with when it is missing
 * (it could not be read, or the file changed), and its arrival (asked for).
 */
interface Arriving {
  ready(): boolean;
  missing(): string | null;
  wait(): Promise<unknown>;
}

/** The rest of a file that could not be read: the book ends with its head. */
const UNREAD_REST: Arriving = { ready: () => true, missing: () => TAIL_UNREAD_NOTICE, wait: () => Promise.resolve() };

/**
 * The content of decoded text: the first stretch is built now, the rest as the book asks for it. With
 * `arriving`, the rest of the text is not decodable until it settles: until then a step of the rest
 * builds nothing and gives its arrival (the book steps again once it has settled).
 */
export function txtContent(text: string | TextChunks, encoding: Resolved, arriving?: Arriving): TxtFlowContent {
  const content: TxtContent = { blocks: [], toc: [] };
  const steps = buildTxtSteps(text, { punctuation: "novel" }, content);
  // a book cut short by a missing rest says so where it ends, instead of just stopping
  let ended = false;
  const end = (notice: string) => {
    ended = true;
    content.blocks.push({ type: "p", text: notice });
  };
  const first = steps.next();
  const missing = arriving?.missing();
  if (first.done && missing) end(missing);
  const rest: Iterator<unknown> = arriving
    ? {
        next: () => {
          if (!arriving.ready()) return { done: false, value: arriving.wait() };
          const step = steps.next();
          const notice = step.done && !ended ? arriving.missing() : null;
          if (notice) {
            end(notice);
            return { done: false, value: undefined };
          }
          return step;
        },
      }
    : steps;
  return { blocks: content.blocks, rawToc: content.toc, rest: first.done ? undefined : rest, encoding };
}

const resolve = (head: Uint8Array, encoding: TextEncoding | string) => (encoding === "auto" ? sniffEncoding(head) : encoding) as Resolved;

/** The content of a file's bytes, decoded as it is built. */
export function txtContentOfBytes(bytes: Uint8Array, encoding: TextEncoding | string = "auto"): TxtFlowContent {
  const resolved = resolve(bytes, encoding);
  return txtContent(decodeInChunks(bytes, resolved), resolved);
}

/**
 * The content of a file whose first bytes are in and whose rest comes from reading the whole file again
 * (`readAgain`) when the book first needs it (a step beyond the first, a search), not before, and not
 * before the page has painted what it showed meanwhile: the first page never waits for tens of MiB arriving
 * (their buffer is made and filled on the page's thread, and their decoding follows at once). The read
 * starts in the second frame after the need, the first one having painted the page. The file read again
 * must begin with the head: one that does not changed meanwhile, and its rest would not follow the text
 * built from the head; the book then ends after the head, says so, and `changed` settles. The encoding and
 * the first stretch come from the head. Throws StillReading when the first stretch needs more than the
 * head (a file of very long lines).
 */
export function txtContentOfHead(head: Uint8Array, readAgain: () => Promise<Uint8Array | null>, encoding: TextEncoding | string = "auto"): TxtFlowContent {
  const resolved = resolve(head, encoding);
  let rest: Uint8Array | null = null;
  let missing: string | null = null;
  let arrival: Promise<unknown> | null = null;
  let changedNow!: () => void;
  const changed = new Promise<void>((settle) => (changedNow = settle));
  const wait = () =>
    (arrival ??= new Promise<Uint8Array | null>((read) => afterFrames(() => read(readAgain()), 2, REST_READ_WAIT_MS)).then((whole) => {
      const same = whole !== null && beginsWith(whole, head);
      rest = same ? whole.subarray(head.length) : new Uint8Array(0);
      missing = whole === null ? TAIL_UNREAD_NOTICE : same ? null : TAIL_CHANGED_NOTICE;
      if (whole !== null && !same) changedNow();
    }));
  const content = txtContent(decodeInChunks(head, resolved, undefined, () => rest), resolved, { ready: () => rest !== null, missing: () => missing, wait });
  return { ...content, changed };
}

function beginsWith(bytes: Uint8Array, head: Uint8Array): boolean {
  if (bytes.length < head.length) return false;
  for (let i = 0; i < head.length; i++) if (bytes[i] !== head[i]) return false;
  return true;
}

/** The last paragraph of a book whose file could be read only in part. */
export const TAIL_UNREAD_NOTICE = "（这本书的文件只读出了前面一部分，后面的内容没能读取，书在这里中断。请关闭后重新打开；仍然如此时，请重新导入这本书。）";

/** The last paragraph of a book whose file changed while it was being read (the reader opens it again). */
export const TAIL_CHANGED_NOTICE = "（这本书的文件在读取时被改动了，后面的内容与前面接不上，书在这里中断。请关闭后重新打开。）";

/**
 * The whole file, read a second time when the first read fails; null when it cannot be read: the book then
 * ends where the head ends, with a paragraph that says so.
 */
async function readWhole(file: RangedBytes): Promise<Uint8Array | null> {
  for (let attempt = 1; ; attempt++) {
    try {
      return await file.read(0);
    } catch (err) {
      if (attempt < 2) continue;
      console.error("[txt] the rest of the file could not be read; the book ends after its first part", err);
      return null;
    }
  }
}

export const TxtBook = {
  /**
   * A book from bytes in memory at once; from a file read in stretches (a stored Blob, the desktop host's
   * file), once its head is in, the rest read when the book first needs it.
   */
  async load(file: BookBytes, encoding: TextEncoding | string = "auto"): Promise<TxtBook> {
    if (isInMemory(file)) return TxtBook.fromBytes(await readBytes(file), encoding);
    const source = rangesOf(file);
    const head = await source.read(0, HEAD_BYTES);
    // a head shorter than asked for is the whole file
    if (head.length < HEAD_BYTES) return TxtBook.fromBytes(head, encoding);
    let again: Promise<Uint8Array | null> | null = null;
    const readAgain = () => (again ??= readWhole(source));
    try {
      return FlowBook.fromContent(txtContentOfHead(head, readAgain, encoding)) as TxtBook;
    } catch (err) {
      if (!(err instanceof StillReading)) throw err;
      // nothing is shown yet: the file as read now is the book, whether or not it still begins with the head
      const whole = await readAgain();
      if (whole === null) {
        const resolved = resolve(head, encoding);
        return FlowBook.fromContent(txtContent(decodeInChunks(head, resolved), resolved, UNREAD_REST)) as TxtBook;
      }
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
