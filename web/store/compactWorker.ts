// The worker that folds change records into a new base image, so that the export of a large database never
// holds the page's main thread. Messages in: { engine } first (the page's engine file, so the worker fetches
// nothing), then space keys; message out per key: { key, ok, written?, read?, error? } (bytes of image the
// fold wrote and read).
import type { SqlJsStatic } from "sql.js";
import { compactSpace, FoldMemory } from "./compact";
import { loadBrowserEngine } from "./engine";
import { DbImageStore } from "./imageStore";

// paced: the page's main thread handles one part of the image at a time
const images = new DbImageStore(undefined, undefined, true);
let engine: Promise<SqlJsStatic> | null = null;
// the bases this worker wrote: its next fold of a space reads the records only and writes the changed parts
const memory = new FoldMemory();

self.onmessage = async (e: MessageEvent<string | { engine: ArrayBuffer | null }>) => {
  if (typeof e.data !== "string") {
    engine ??= loadBrowserEngine(e.data.engine ?? undefined);
    return;
  }
  const key = e.data;
  try {
    memory.written = memory.read = 0;
    await compactSpace(images, await (engine ??= loadBrowserEngine()), key, memory);
    self.postMessage({ key, ok: true, written: memory.written, read: memory.read });
  } catch (err) {
    engine = null; // an engine that failed to load is tried again with the next key
    self.postMessage({ key, ok: false, error: String(err) });
  }
};
