// Starting the worker that folds a space's change records into a new base image (`compactWorker.ts`).
import { engineFile } from "./engine";

/**
 * A new folding worker, handed the engine file the page loaded its own engine from: WebKitGTK passes a
 * worker's fetch through the page's main thread, which the worker's own fetch of the file held 55 ms.
 */
export function startFoldWorker(): Worker {
  const worker = new Worker(new URL("./compactWorker.ts", import.meta.url), { type: "module" });
  worker.postMessage({ engine: engineFile() });
  return worker;
}
