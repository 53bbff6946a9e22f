// The page's one OCR queue, on the host's OCR client. Tests put a queue of fakes in its place.
import { isDesktopRuntime } from "../host/bridge";
import { ocrClient } from "../host/ocr";
import { createOcrQueue, type OcrJob, type OcrQueue, type OcrQueueDeps } from "./queue";

const defaultDeps = (): OcrQueueDeps => ({
  client: ocrClient,
  confirm: (m) => window.confirm(m),
  isDesktop: isDesktopRuntime,
});

let queue: OcrQueue = createOcrQueue(defaultDeps());

/** Tests only: a fresh queue (on the given parts, else the host's) in place of the page's. */
export function replaceOcrQueue(deps?: Partial<OcrQueueDeps>): OcrQueue {
  queue = createOcrQueue({ ...defaultDeps(), ...deps });
  return queue;
}

export const enqueueOcr = (job: OcrJob) => queue.enqueueOcr(job);
export const startOcrWithConfirm = (job: OcrJob) => queue.startOcrWithConfirm(job);
export const retryOcr = (job: OcrJob) => queue.retryOcr(job);
export const cancelOcr = (bookId: string) => queue.cancelOcr(bookId);
export const useOcrState = (bookId: string) => queue.useOcrState(bookId);
export const useOcrActivity = () => queue.useOcrActivity();
export const useOcrProbe = () => queue.useOcrProbe();
export const getOcrOutputPath = (bookId: string) => queue.getOcrOutputPath(bookId);
export const getOcrProbe = () => queue.getOcrProbe();
export const getLastOcrJob = (bookId: string) => queue.getLastOcrJob(bookId);
export const whenOcrReady = () => queue.whenOcrReady();
