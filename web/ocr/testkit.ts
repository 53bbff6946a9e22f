// A fake OCR client for queue tests: start requests wait until the test answers them; events are sent by hand.
import { vi } from "vitest";
import type { OcrEventHandlers, OcrProbe, OcrStartRequest } from "../host/ocr";
import { createOcrQueue, type OcrQueueDeps } from "./queue";

export const PROBE_OK: OcrProbe = { available: true, engine: "tesseract", python: "/usr/bin/python3", version: "3.11", detail: "引擎 tesseract 可用", script: "/x/ocr_pipeline.py" };

export function fakeOcrClient(probe: OcrProbe = PROBE_OK) {
  const handlers: OcrEventHandlers = {};
  const starts: { req: OcrStartRequest; resolve(id: string): void; reject(e: Error): void }[] = [];
  const outputs = new Map<string, string>();
  const client = {
    probe: vi.fn(async () => probe),
    start: vi.fn(
      (req: OcrStartRequest) =>
        new Promise<string>((resolve, reject) => {
          starts.push({ req, resolve, reject });
        }),
    ),
    cancel: vi.fn(async (_taskId: string) => true),
    outputPath: vi.fn(async (bookId: string) => outputs.get(bookId) ?? null),
    subscribe: vi.fn(async (h: OcrEventHandlers) => {
      Object.assign(handlers, h);
      return () => {};
    }),
  };
  return {
    client,
    starts,
    outputs,
    progress: (taskId: string, page: number, total: number, stage = "ocr") => handlers.onProgress?.({ taskId, page, total, stage }),
    warn: (taskId: string, message: string) => handlers.onWarn?.({ taskId, code: "PAGE_FAILED", message }),
    done: (taskId: string, pages: number, failed: unknown = []) =>
      handlers.onDone?.({ taskId, out: `/data/ocr/${taskId}.pdf`, pages, engine: "tesseract", failed }),
    error: (taskId: string, code: string, message: string) => handlers.onError?.({ taskId, code, message }),
  };
}

/** Lets awaited promises of the queue settle. */
export const settle = () => new Promise((r) => setTimeout(r, 0));

export function queueWithFakes(over: Partial<OcrQueueDeps> & { probe?: OcrProbe } = {}) {
  const fake = fakeOcrClient(over.probe);
  const confirm = vi.fn((_m: string) => true);
  const queue = createOcrQueue({ client: fake.client, confirm, isDesktop: () => true, ...over });
  return { fake, confirm, queue };
}
