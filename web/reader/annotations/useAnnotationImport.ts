// Importing a PDF's own annotations as marks: scan the pages with progress, place the annotations on their
// pages' text, preview what would be written (including how many earlier imports it updates), and write
// on confirmation through the repository.
import { useCallback, useEffect, useRef, useState } from "react";
import type { BookDocument } from "../../formats";
import type { PdfAnnotation, PdfAnnotationImport, PdfPageGeom } from "../../formats/pdf/all";
import { repo } from "../../store";
import { planAnnotationWrite, previewLine, sampleLine, writtenToast } from "./plan";

/** The PDF document's members the import uses. */
export interface AnnotationSource {
  scanAnnotations(onProgress?: (done: number, total: number) => void): Promise<PdfAnnotation[]>;
  getPageGeom(page: number): Promise<PdfPageGeom>;
}

export const asAnnotationSource = (doc: BookDocument | null | undefined): AnnotationSource | null =>
  doc && typeof doc.scanAnnotations === "function" && typeof (doc as Partial<AnnotationSource>).getPageGeom === "function"
    ? (doc as unknown as AnnotationSource)
    : null;

export const NOT_PDF = "只有 PDF 支持导入文件自带的批注";
export const NONE_FOUND = "这份 PDF 里没有可导入的批注（高亮 / 下划线 / 删除线 / 便利贴）";
export const noneLocated = (n: number) => `发现 ${n} 条批注，但都定位不到文字（可能是纯图形批注）`;

export interface AnnotationPreview {
  result: PdfAnnotationImport;
  line: string;
  samples: string[];
}

export interface AnnotationImport {
  /** The busy button's text, or null when idle. */
  busy: string | null;
  preview: AnnotationPreview | null;
  scan(): Promise<void>;
  write(): void;
  cancel(): void;
}

const loadImport = async () => await import("../../formats/pdf/all");

export function useAnnotationImport(a: { pdf: AnnotationSource | null; bookId: string; showToast(msg: string): void; onWritten?(): void }): AnnotationImport {
  const { pdf, bookId, showToast, onWritten } = a;
  const [busy, setBusy] = useState<string | null>(null);
  const [preview, setPreview] = useState<AnnotationPreview | null>(null);
  const run = useRef(0);

  useEffect(() => {
    run.current++;
    setBusy(null);
    setPreview(null);
  }, [bookId]);

  const scan = useCallback(async () => {
    if (!pdf) {
      showToast(NOT_PDF);
      return;
    }
    const mine = ++run.current;
    const live = () => run.current === mine;
    setBusy("扫描中…");
    setPreview(null);
    try {
      const annots = await pdf.scanAnnotations((done, total) => {
        if (live()) setBusy(`正在扫描批注 ${done}/${total} 页…`);
      });
      if (!live()) return;
      if (!annots.length) {
        showToast(NONE_FOUND);
        return;
      }
      const geoms = new Map<number, PdfPageGeom>();
      for (const p of [...new Set(annots.map((x) => x.page))].sort((x, y) => x - y)) geoms.set(p, await pdf.getPageGeom(p));
      const { importPdfAnnotations, annotationKindSummary } = await loadImport();
      if (!live()) return;
      const result = importPdfAnnotations(annots, geoms, bookId);
      if (!result.marks.length) {
        showToast(noneLocated(annots.length));
        return;
      }
      const { overwritten } = planAnnotationWrite(result.marks, repo.listMarks(bookId));
      setPreview({ result, line: previewLine(result, annotationKindSummary(result.byKind), overwritten), samples: result.marks.slice(0, 3).map(sampleLine) });
    } catch (err) {
      if (live()) showToast(`扫描失败：${err instanceof Error ? err.message : String(err)}`);
    } finally {
      if (live()) setBusy(null);
    }
  }, [pdf, bookId, showToast]);

  const write = useCallback(() => {
    if (!preview) return;
    const plan = planAnnotationWrite(preview.result.marks, repo.listMarks(bookId));
    for (const row of plan.rows) repo.addMark(row);
    setPreview(null);
    onWritten?.();
    showToast(writtenToast(plan));
  }, [preview, bookId, onWritten, showToast]);

  const cancel = useCallback(() => setPreview(null), []);

  return { busy, preview, scan, write, cancel };
}
