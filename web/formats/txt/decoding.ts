// Decoders by encoding name, and decoding a file a stretch at a time (the first pages need only the
// first stretch; the rest is decoded as the book is built). Undecodable bytes become U+FFFD and a leading
// byte-order mark is consumed, as decoding at once does.

const CHUNK_BYTES = 262_144;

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

/** The bytes' text a stretch per call, null after the last. */
export function decodeInChunks(bytes: Uint8Array, encoding: string, chunkBytes = CHUNK_BYTES): () => string | null {
  const decoder = decoderFor(encoding);
  let at = 0;
  let done = false;
  return () => {
    if (done) return null;
    const end = Math.min(bytes.length, at + chunkBytes);
    const last = end >= bytes.length;
    const text = decoder.decode(bytes.subarray(at, end), { stream: !last });
    at = end;
    done = last;
    return text;
  };
}
