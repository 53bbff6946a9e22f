// The messages between the page and the text-chunking worker, and the worker's answer to one.
import type { BookFullText } from "../../formats/types";
import { CHUNK_LIMITS, chunkChapters, type TextChunk } from "./chunking";

export interface ChunkRequest {
  id: number;
  kind: "chunks";
  full: BookFullText;
}

export type ChunkReply = { id: number; ok: true; result: TextChunk[] } | { id: number; ok: false; error: string };

/** The reply to a message; null for a message of another kind, which gets none. */
export function answerChunkRequest(data: unknown): ChunkReply | null {
  const req = data as Partial<ChunkRequest> | null;
  if (!req || typeof req !== "object" || req.kind !== "chunks") return null;
  const id = req.id as number;
  try {
    return { id, ok: true, result: chunkChapters(req.full as BookFullText, CHUNK_LIMITS.maxChars, CHUNK_LIMITS.maxChunks) };
  } catch (err) {
    return { id, ok: false, error: err instanceof Error ? err.message : String(err) };
  }
}
