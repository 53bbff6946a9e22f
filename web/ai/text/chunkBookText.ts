// Chunking a book's text for the model: in the chunking worker, or on the main thread when the worker
// cannot be used. It never fails.
import type { BookFullText } from "../../formats/types";
import { CHUNK_LIMITS, chunkChapters, type TextChunk } from "./chunking";
import { ChunkWorkerClient } from "./workerClient";

let client: ChunkWorkerClient | null = null;

function pageClient(): ChunkWorkerClient {
  return (client ??= new ChunkWorkerClient(() => new Worker(new URL("./chunkWorker.ts", import.meta.url), { type: "module" })));
}

export async function chunkBookText(full: BookFullText, via: ChunkWorkerClient = pageClient()): Promise<TextChunk[]> {
  try {
    return await via.chunks(full);
  } catch {
    return chunkChapters(full, CHUNK_LIMITS.maxChars, CHUNK_LIMITS.maxChunks);
  }
}
