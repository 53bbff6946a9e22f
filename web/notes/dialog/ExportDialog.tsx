// The one dialog through which notes leave the application: scope, format tabs with a live preview, the
// full backup and the single-book package.
import { Suspense, useEffect, useMemo, useState } from "react";
import type { LexiconEntry } from "../../creator/compliance/types";
import { collectAnnotations } from "../annotations/collect";
import { BackupSection } from "./BackupSection";
import { DocumentCheck } from "./DocumentCheck";
import { useExportServices } from "./context";
import { PackageSection, type BookPackageOps } from "./PackageSection";
import { buildExportScope, type ExportRange } from "./scope";
import { EXPORT_TABS, type ExportTabKey } from "./tabs";
import "./export.css";

export interface ExportDialogProps {
  bookId?: string;
  onClose(): void;
  initialTab?: ExportTabKey | string;
  initialPlatform?: string;
  /** The library's single-book package operations, once it offers them. */
  packageOps?: BookPackageOps;
  /** The creator tools' emphasis pick for digest cards. */
  pickEmphasis?: (note: string) => string;
}

const RANGES: [ExportRange, string][] = [
  ["all", "全部书籍"],
  ["7d", "最近 7 天"],
  ["30d", "最近 30 天"],
  ["custom", "自定义"],
];

export function ExportDialog({ bookId, onClose, initialTab = "basic", initialPlatform = "xiaohongshu", packageOps, pickEmphasis }: ExportDialogProps) {
  const { repo } = useExportServices();
  const [tab, setTab] = useState<string>(() => (EXPORT_TABS.some((t) => t.key === initialTab) ? initialTab : "basic"));
  const [range, setRange] = useState<ExportRange>("all");
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const title = useMemo(() => (bookId ? (repo.listBooks().find((b) => b.id === bookId)?.title ?? "") : ""), [repo, bookId]);
  const scope = useMemo(() => buildExportScope({ bookId, range, from, to }), [bookId, range, from, to]);
  const annotations = useMemo(() => collectAnnotations(repo, scope), [repo, scope]);
  const active = EXPORT_TABS.find((t) => t.key === tab) ?? EXPORT_TABS[0];
  const [cloudWords, setCloudWords] = useState<readonly LexiconEntry[]>([]);
  useEffect(() => {
    // fetched once per opening; the loader never fails and the page's start does not carry it
    let live = true;
    void import("../../creator/compliance/cloudWordlist")
      .then((m) => m.loadCloudWordlist())
      .then((words) => live && setCloudWords(words))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  return (
    <div className="modal-mask exp-mask" onClick={onClose}>
      <div className="modal export-panel" role="dialog" aria-label="导出笔记" onClick={(e) => e.stopPropagation()}>
        <div className="exp-head">
          <h2>导出笔记</h2>
          <button type="button" className="panel-x" title="关闭" onClick={onClose}>
            ×
          </button>
        </div>
        <DocumentCheck scope={scope} />
        <div className="exp-tabs" role="tablist">
          {EXPORT_TABS.map((t) => (
            <button key={t.key} type="button" role="tab" aria-selected={t.key === active.key} className={`seg-btn${t.key === active.key ? " on" : ""}`} onClick={() => setTab(t.key)}>
              {t.label}
            </button>
          ))}
        </div>
        {bookId ? (
          <div className="exp-row" data-testid="exp-scope">
            范围：仅《{title}》
          </div>
        ) : (
          <>
            <div className="exp-row" data-testid="exp-scope">
              <span className="exp-label">范围</span>
              <div className="seg">
                {RANGES.map(([key, label]) => (
                  <button key={key} type="button" className={`seg-btn${range === key ? " on" : ""}`} onClick={() => setRange(key)}>
                    {label}
                  </button>
                ))}
              </div>
            </div>
            {range === "custom" && (
              <div className="exp-row">
                <span className="exp-label">起</span>
                <input type="date" value={from} onChange={(e) => setFrom(e.target.value)} data-testid="exp-from" />
                <span className="exp-label">止</span>
                <input type="date" value={to} onChange={(e) => setTo(e.target.value)} data-testid="exp-to" />
              </div>
            )}
          </>
        )}
        <Suspense fallback={null}>
          <active.Content scope={scope} annotations={annotations} bookId={bookId} initialPlatform={initialPlatform} onClose={onClose} pickEmphasis={pickEmphasis} cloudWords={cloudWords} />
        </Suspense>
        <BackupSection />
        <PackageSection bookId={bookId} title={title} ops={packageOps} />
      </div>
    </div>
  );
}
