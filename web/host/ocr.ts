// The host's OCR commands and events. On the desktop the host runs the OCR pipeline as a child process and
// reports its lines as "ocr:*" events; in a browser there is no host: the answers are fixed and nothing is
// listened to. Only `start` ever rejects (with the host's message).
import { failureText, invoke, isDesktopRuntime } from "./bridge";
import { listen } from "./event";

/** What the host found of the OCR pipeline: script, interpreter and engine. */
export interface OcrProbe {
  available: boolean;
  engine: string;
  python: string;
  version: string;
  detail: string;
  script: string;
}

export interface OcrStartRequest {
  bookId: string;
  /** The full path of the book's own source file (never an OCR output). */
  srcPath: string;
  dpi?: number;
  /** 0: every page. */
  maxPages?: number;
  resume?: boolean;
  engine?: string;
}

export interface OcrProgressEvent {
  taskId: string;
  page: number;
  total: number;
  stage?: string;
  lines?: number;
  ms?: number;
}
export interface OcrWarnEvent {
  taskId: string;
  code?: string;
  message: string;
}
export interface OcrErrorEvent {
  taskId: string;
  code: string;
  message: string;
}
export interface OcrDoneEvent {
  taskId: string;
  out: string;
  pages: number;
  engine: string;
  failed?: unknown;
  bytesIn?: number;
  bytesOut?: number;
  delta?: number;
  ms?: number;
}

export interface OcrEventHandlers {
  onProgress?(e: OcrProgressEvent): void;
  onDone?(e: OcrDoneEvent): void;
  onWarn?(e: OcrWarnEvent): void;
  onError?(e: OcrErrorEvent): void;
}

export const OCR_DESKTOP_ONLY = "OCR 只在桌面客户端可用（需要本地 Python 运行时）";

const unavailable = (detail: string): OcrProbe => ({ available: false, engine: "none", python: "", version: "", detail, script: "" });

function ocrSupported(): boolean {
  return isDesktopRuntime();
}

async function probe(): Promise<OcrProbe> {
  if (!ocrSupported()) return unavailable(OCR_DESKTOP_ONLY);
  try {
    return await invoke<OcrProbe>("ocr_probe", {});
  } catch (e) {
    return unavailable(failureText(e));
  }
}

/** Starts a run; resolves its task id. Rejects with the host's message text. */
async function start(req: OcrStartRequest): Promise<string> {
  if (!ocrSupported()) throw new Error(OCR_DESKTOP_ONLY);
  const args = {
    bookId: req.bookId,
    srcPath: req.srcPath,
    dpi: req.dpi ?? 200,
    maxPages: req.maxPages ?? 0,
    resume: req.resume ?? true,
    engine: req.engine ?? "auto",
  };
  try {
    return await invoke<string>("ocr_start", args);
  } catch (e) {
    throw new Error(failureText(e));
  }
}

async function cancel(taskId: string): Promise<boolean> {
  if (!ocrSupported()) return false;
  try {
    return (await invoke<boolean>("ocr_cancel", { taskId })) === true;
  } catch {
    return false;
  }
}

async function outputPath(bookId: string): Promise<string | null> {
  if (!ocrSupported()) return null;
  try {
    const path = await invoke<string | null>("ocr_output_path", { bookId });
    return typeof path === "string" && path ? path : null;
  } catch {
    return null;
  }
}

async function discard(bookId: string): Promise<boolean> {
  if (!ocrSupported()) return false;
  try {
    return (await invoke<boolean>("ocr_discard", { bookId })) === true;
  } catch {
    return false;
  }
}

/** One listener per handler given; resolves the function that removes them all. */
async function subscribe(handlers: OcrEventHandlers): Promise<() => void> {
  if (!ocrSupported()) return () => {};
  const pairs: [string, ((p: never) => void) | undefined][] = [
    ["ocr:progress", handlers.onProgress],
    ["ocr:done", handlers.onDone],
    ["ocr:warn", handlers.onWarn],
    ["ocr:error", handlers.onError],
  ];
  const stops: (() => void)[] = [];
  for (const [name, handler] of pairs) {
    if (!handler) continue;
    stops.push(await listen<never>(name, (e) => handler(e.payload)));
  }
  return () => stops.forEach((stop) => stop());
}

export const ocrClient = { ocrSupported, probe, start, cancel, outputPath, discard, subscribe };
export type OcrClient = typeof ocrClient;
