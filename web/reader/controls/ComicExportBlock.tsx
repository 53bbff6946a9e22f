// The settings drawer's export block for comics: the cover as an image, and a range of pages printed to a
// print window whose dialog saves a PDF.
import { useState } from "react";
import type { BookMeta } from "../../store";
import { exportComicCover, printComicPages, type ComicPages, type PrintQuality } from "../strip";
import { SegmentedControl, type ControlOption } from "./AppearanceControls";

export type ExportScope = "all" | "current" | "custom";

const SCOPES: ControlOption<ExportScope>[] = [
  { v: "all", label: "全书" },
  { v: "current", label: "当前页" },
  { v: "custom", label: "自定义" },
];

const QUALITIES: ControlOption<PrintQuality>[] = [
  { v: "compact", label: "压缩" },
  { v: "original", label: "原图" },
];

export const EXPORT_NOT_READY = "文档尚未就绪";
export const EXPORT_RANGE_INVALID = "导出范围不合法：结束页不能小于起始页";
export const COVER_MISSING = "这本书还没提取到封面，打开阅读后会自动生成";

/** A typed page number kept within 1..page count; anything that is not a number becomes 1. */
export function clampPageField(text: string, pageCount: number): number {
  const n = Number.parseInt(text, 10);
  if (!Number.isFinite(n)) return 1;
  return Math.max(1, Math.min(Math.max(1, pageCount), n));
}

/** The 1-based range an export prints: the whole book, the current page twice, or the two fields. */
export function exportRange(scope: ExportScope, page: number, pageCount: number, custom: { from: number; to: number }): { from: number; to: number } {
  if (scope === "all") return { from: 1, to: pageCount };
  if (scope === "current") return { from: page + 1, to: page + 1 };
  return custom;
}

/** The open document as a comic the block can export, or null. */
export function asComicPages(doc: unknown): ComicPages | null {
  const d = doc as Partial<ComicPages> | null;
  return d && typeof d.pageBytes === "function" && typeof d.coverIndex === "number" && typeof d.pageCount === "number" ? (d as ComicPages) : null;
}

export const exportProgressText = (from: number, to: number) => `正在处理第 ${from}-${to} 页…`;

export interface ComicExportBlockProps {
  /** The book as the shelf holds it now (its cover may have been made after opening). */
  book(): Pick<BookMeta, "title" | "cover">;
  /** The open comic, or null while it is not ready. */
  comic: ComicPages | null;
  /** The current page, 0-based. */
  page: number;
  pageCount: number;
  showToast(text: string): void;
}

export function ComicExportBlock(p: ComicExportBlockProps) {
  const [scope, setScope] = useState<ExportScope>("all");
  const [from, setFrom] = useState(1);
  const [to, setTo] = useState(1);
  const [quality, setQuality] = useState<PrintQuality>("compact");
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState("");

  const exportCover = () => {
    if (!exportComicCover(p.book(), p.comic)) p.showToast(COVER_MISSING);
  };

  const exportPdf = async () => {
    const comic = p.comic;
    if (!comic) return p.showToast(EXPORT_NOT_READY);
    const range = exportRange(scope, p.page, p.pageCount, { from, to });
    if (range.to < range.from) return p.showToast(EXPORT_RANGE_INVALID);
    setBusy(true);
    setProgress(exportProgressText(range.from, range.to));
    try {
      await printComicPages(comic, p.book(), { ...range, quality });
    } catch (e) {
      p.showToast(e instanceof Error ? e.message : String(e));
    } finally {
      setProgress("");
      setBusy(false);
    }
  };

  const field = (label: string, value: number, set: (n: number) => void) => (
    <label className="rd-export-field">
      {label}
      <input type="number" min={1} max={Math.max(1, p.pageCount)} value={value} aria-label={label} onChange={(e) => set(clampPageField(e.currentTarget.value, p.pageCount))} />页
    </label>
  );

  return (
    <div className="rd-export">
      <h4>导出</h4>
      <div className="rd-export-actions">
        <button type="button" className="rd-export-btn" onClick={exportCover}>
          导出封面图
        </button>
        <button type="button" className="rd-export-btn" disabled={busy} onClick={() => void exportPdf()}>
          {busy ? progress || "准备中…" : "导出 PDF"}
        </button>
      </div>
      <div className="af-row af-row-col">
        <span className="af-label">导出范围</span>
        <SegmentedControl<ExportScope> value={scope} options={SCOPES} onChange={setScope} />
      </div>
      {scope === "custom" && (
        <div className="rd-export-range">
          {field("从第", from, setFrom)}
          {field("到第", to, setTo)}
        </div>
      )}
      <div className="af-row">
        <span className="af-label">图像质量</span>
        <SegmentedControl<PrintQuality> value={quality} options={QUALITIES} onChange={setQuality} />
      </div>
      <div className="af-hint">点击「导出 PDF」会打开打印窗口，在打印对话框里选择「另存为 PDF」即可保存。</div>
    </div>
  );
}
