// The worker that folds change records into a new base image, so that the export of a large database never
// holds the page's main thread. Message in: a space key; message out: { key, ok, error? }.
import { compactSpace } from "./compact";
import { loadBrowserEngine } from "./engine";
import { DbImageStore } from "./imageStore";

// paced: the page's main thread handles one part of the image at a time
const images = new DbImageStore(undefined, undefined, true);

self.onmessage = async (e: MessageEvent<string>) => {
  const key = e.data;
  try {
    await compactSpace(images, await loadBrowserEngine(), key);
    self.postMessage({ key, ok: true });
  } catch (err) {
    self.postMessage({ key, ok: false, error: String(err) });
  }
};
