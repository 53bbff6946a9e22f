// "批量拆书": tick books on the shelf, analyse them two at a time in the cloud, and take each result, or all
// of them in one ZIP file, as Markdown. The queue lives only while the panel is open.
import { useEffect, useRef, useState } from "react";
import { downloadFile } from "../../../host/save";
import type { BookMeta } from "../../../store/records";
import { useEscapeLayer } from "../../../ui/keys";
import { toggledIn } from "../../../ui/sets";
import { defaultBatchDeps } from "./deps";
import { batchZip, batchZipName, resultFileName, resultMarkdown } from "./markdown";
import { BATCH_LIMITS, BATCH_STATUS_LABELS, itemPercent, newQueue, startBatch, type BatchDeps, type BatchRun, type QueueItem } from "./queue";
import "./batch.css";

export interface BatchAnalysisPanelProps {
  books: BookMeta[];
  onClose: () => void;
  /** The loaders, the cloud task calls and the clock; the page's own by default. */
  deps?: BatchDeps;
  save?: typeof downloadFile;
}

export function BatchAnalysisPanel({ books, onClose, deps = defaultBatchDeps, save = downloadFile }: BatchAnalysisPanelProps) {
  const [ticked, setTicked] = useState<Set<string>>(() => new Set());
  const [queue, setQueue] = useState<QueueItem[] | null>(null);
  const [running, setRunning] = useState(false);
  const run = useRef<BatchRun | null>(null);
  const shelf = useRef(books);
  shelf.current = books;
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      run.current?.cancel();
    };
  }, []);

  const close = () => {
    if (!running) onClose();
  };
  useEscapeLayer(true, close);

  const start = () => {
    if (running || ticked.size === 0) return;
    const items = newQueue(books, ticked);
    setQueue(items);
    setRunning(true);
    const r = startBatch(items, () => shelf.current, deps, (next) => {
      if (live.current) setQueue(next);
    });
    run.current = r;
    void r.finished.then(() => {
      if (live.current) setRunning(false);
    });
  };

  const toggle = (id: string) => setTicked((s) => toggledIn(s, id));

  const finished = queue?.filter((i) => i.status === "done") ?? [];

  return (
    <div className="modal-mask batch-mask" onClick={(e) => e.target === e.currentTarget && close()}>
      <section className="modal batch-panel" role="dialog" aria-label="批量拆书">
        <header className="batch-head">
          <h2>批量拆书</h2>
        </header>
        {queue === null ? (
          <>
            <p className="batch-hint">
              {`选择要拆解的书（本次上限 ${books.length} 本）。`}
              <span className="batch-sub">失败的书会自动重试，最多 {BATCH_LIMITS.retries} 次。</span>
            </p>
            <div className="batch-bar">
              <button type="button" className="btn ghost" onClick={() => setTicked(new Set(books.map((b) => b.id)))}>
                全选
              </button>
              <button type="button" className="btn ghost" onClick={() => setTicked(new Set())}>
                清空
              </button>
              <span className="batch-count">{`已选 ${ticked.size} 本`}</span>
            </div>
            <ul className="batch-list">
              {books.map((b) => (
                <li key={b.id}>
                  <label className="batch-pick">
                    <input type="checkbox" checked={ticked.has(b.id)} onChange={() => toggle(b.id)} />
                    <span className="batch-title">{b.title}</span>
                    <span className="batch-meta">{`${b.author || "—"} · ${String(b.format).toUpperCase()}`}</span>
                  </label>
                </li>
              ))}
            </ul>
            <footer className="batch-foot">
              <button type="button" className="btn" onClick={onClose}>
                取消
              </button>
              <button type="button" className="btn primary" disabled={ticked.size === 0} onClick={start}>
                {`开始拆解（${ticked.size} 本）`}
              </button>
            </footer>
          </>
        ) : (
          <>
            <div className="batch-bar">
              <span className="batch-count">{`已完成 ${finished.length} / ${queue.length}`}</span>
              {running && (
                <button type="button" className="btn danger" onClick={() => run.current?.cancel()}>
                  全部取消
                </button>
              )}
            </div>
            <ul className="batch-list">
              {queue.map((item) => (
                <li key={item.bookId} className={`batch-item is-${item.status}`}>
                  <div className="batch-row">
                    <span className="batch-title">{item.title}</span>
                    <span className="batch-status">{BATCH_STATUS_LABELS[item.status]}</span>
                  </div>
                  <div className="batch-prog">
                    <div className="batch-prog-fill" style={{ width: `${itemPercent(item)}%` }} />
                  </div>
                  {item.error && <div className="batch-error">{item.error}</div>}
                  {item.status === "done" && (
                    <button
                      type="button"
                      className="btn ghost batch-dl"
                      onClick={() => void save(resultFileName(item.title), resultMarkdown(item.title, item.chapters ?? []), "text/markdown")}
                    >
                      下载 Markdown
                    </button>
                  )}
                </li>
              ))}
            </ul>
            <footer className="batch-foot">
              <button type="button" className="btn" disabled={running} onClick={close}>
                {running ? "拆解中…" : "关闭"}
              </button>
              <button
                type="button"
                className="btn primary"
                disabled={running || finished.length === 0}
                onClick={() => void save(batchZipName(), batchZip(queue), "application/zip")}
              >
                {`打包下载（${finished.length} 本）`}
              </button>
            </footer>
          </>
        )}
      </section>
    </div>
  );
}
