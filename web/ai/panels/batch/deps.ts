// The page's own services for the batch queue: the book text loader, the cloud service's analysis tasks and
// the real clock.
import type { BatchDeps } from "./queue";

const wait = (ms: number) => new Promise<void>((ok) => setTimeout(ok, ms));
const loaders = () => import("../../loaders");

export const defaultBatchDeps: BatchDeps = {
  loadText: async (book) => (await loaders()).loadBookFullText(book),
  createTask: () => Promise.reject(new Error("TODO")),
  getTask: () => Promise.reject(new Error("TODO")),
  getResult: () => Promise.reject(new Error("TODO")),
  cancelTask: () => Promise.reject(new Error("TODO")),
  sleep: wait,
  now: () => Date.now(),
};
