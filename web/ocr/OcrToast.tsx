// The global OCR toast: one line per book that is being read, waits its turn, or failed.
import { TOAST } from "./messages";
import { cancelOcr, getLastOcrJob, retryOcr, useOcrActivity } from "./ocrQueue";
import type { OcrJobState } from "./queue";

export interface OcrToastProps {
  /** Book id → title; a book without one is shown as "扫描件". */
  titles: Record<string, string> | Map<string, string>;
}

const titleOf = (titles: OcrToastProps["titles"], id: string) => (titles instanceof Map ? titles.get(id) : titles[id]) || TOAST.fallbackName;

export function toastPercent(page: number, total: number): number {
  return total > 0 ? Math.min(100, Math.round((page / total) * 100)) : 0;
}

function ToastItem({ bookId, state, name }: { bookId: string; state: OcrJobState; name: string }) {
  const percent = toastPercent(state.page, state.total);
  let title: string;
  let line: string;
  if (state.phase === "running") {
    title = TOAST.running(name);
    line = TOAST.runningLine(state.page, state.total);
  } else if (state.phase === "queued") {
    title = TOAST.queued(name);
    line = TOAST.queuedLine(state.total);
  } else {
    title = TOAST.failed(name);
    line = (state.error || TOAST.failedFallback).slice(0, TOAST.failedLineMax);
  }
  const failed = state.phase === "failed";
  const onButton = () => {
    if (!failed) return void cancelOcr(bookId);
    const job = getLastOcrJob(bookId);
    if (job) void retryOcr(job);
  };
  return (
    <div className={`ocr-toast-item ${state.phase}`} data-book={bookId}>
      <div className="ocr-toast-row">
        <span className={`ocr-dot ${state.phase}`} />
        <div className="ocr-toast-text">
          <div className="ocr-toast-title">{title}</div>
          <div className="ocr-toast-line">{line}</div>
        </div>
        <button type="button" className="ocr-toast-btn" onClick={onButton} disabled={failed && !getLastOcrJob(bookId)}>
          {failed ? TOAST.retry : TOAST.cancel}
        </button>
      </div>
      {!failed && (
        <div className="ocr-toast-bar">
          <div className="ocr-toast-fill" style={{ width: `${percent}%` }} />
        </div>
      )}
    </div>
  );
}

export function OcrToast({ titles }: OcrToastProps) {
  const { active, items } = useOcrActivity();
  if (!active) return null;
  return (
    <div className="ocr-toast" role="status" aria-live="polite">
      {items.map(({ bookId, state }) => (
        <ToastItem key={bookId} bookId={bookId} state={state} name={titleOf(titles, bookId)} />
      ))}
    </div>
  );
}
