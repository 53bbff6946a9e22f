// A book file's bytes, whatever holds them (a Blob, a buffer, the desktop host's file read in stretches):
// read whole, or a stretch at a time.
import type { BookBytes, RangedBytes } from "./types";

// views and buffers are told apart without instanceof: they may come from another realm (a frame, jsdom)
const isView = (file: BookBytes): file is Uint8Array => ArrayBuffer.isView(file);
const isBuffer = (file: BookBytes): file is ArrayBuffer => Object.prototype.toString.call(file) === "[object ArrayBuffer]";
const isRanged = (file: BookBytes): file is RangedBytes => typeof (file as RangedBytes).read === "function";

/** Bytes already in memory (a buffer or a view of one): nothing is left to read. */
export const isInMemory = (file: BookBytes): file is ArrayBuffer | Uint8Array => isView(file) || isBuffer(file);

/** Bytes in memory as a view, without copying them. */
const viewOf = (file: ArrayBuffer | Uint8Array): Uint8Array =>
  isView(file) ? new Uint8Array(file.buffer, file.byteOffset, file.byteLength) : new Uint8Array(file);

export async function readBytes(file: BookBytes): Promise<Uint8Array> {
  if (isInMemory(file)) return viewOf(file);
  if (isRanged(file)) return file.read(0);
  return new Uint8Array(await file.arrayBuffer());
}

/** The file read a stretch at a time: a Blob through its slices, bytes in memory through views of them. */
export function rangesOf(file: BookBytes): RangedBytes {
  if (isRanged(file)) return file;
  if (isInMemory(file)) {
    const bytes = viewOf(file);
    return { read: async (offset, length) => bytes.subarray(offset, length === undefined ? undefined : offset + length) };
  }
  return { read: async (offset, length) => new Uint8Array(await file.slice(offset, length === undefined ? undefined : offset + length).arrayBuffer()) };
}
