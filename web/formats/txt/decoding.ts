// Decoders by encoding name, and decoding a file a stretch at a time (the first pages need only the
// first stretch; the rest is decoded as the book is built). Undecodable bytes become U+FFFD and a leading
// byte-order mark is consumed, as decoding at once does.

const CHUNK_BYTES = 262_144;
/** The first stretch is short: the first pages need little text. */
const FIRST_CHUNK_BYTES = 32_768;

function labelOf(encoding: string): string {
  return encoding === "utf-16le"
    ? "utf-16le"
    : encoding === "utf-16be"
      ? "utf-16be"
      : encoding === "gbk"
        ? "gb18030"
        : encoding === "big5"
          ? "big5"
          : "utf-8";
}

/** The decoder of an encoding name; UTF-8 where the platform lacks the encoding. */
export function decoderFor(encoding: string): TextDecoder {
  try {
    return new TextDecoder(labelOf(encoding));
  } catch {
    return new TextDecoder("utf-8");
  }
}

/** Thrown by a file's text asked for a stretch whose bytes are still being read. */
export class StillReading extends Error {
  constructor() {
    super("the rest of the file is still being read");
  }
}

/**
 * The bytes' text a stretch per call, null after the last. A file read in two parts gives its head as
 * `bytes` and the rest through `rest`, which has it, or null while it is still being read (the call that
 * needs it then throws StillReading and may be repeated once it is in).
 */
export function decodeInChunks(
  bytes: Uint8Array,
  encoding: string,
  chunkBytes = CHUNK_BYTES,
  rest: (() => Uint8Array | null) | null = null,
): () => string | null {
  const decoder = decoderFor(encoding);
  let part = bytes;
  let more = rest;
  let at = 0;
  let done = false;
  let size = Math.min(chunkBytes, FIRST_CHUNK_BYTES);
  return () => {
    if (done) return null;
    if (more && at >= part.length) {
      const next = more();
      if (next === null) throw new StillReading();
      part = next;
      more = null;
      at = 0;
    }
    const end = Math.min(part.length, at + size);
    size = chunkBytes;
    const last = !more && end >= part.length;
    const text = decoder.decode(part.subarray(at, end), { stream: !last });
    at = end;
    done = last;
    return text;
  };
}
