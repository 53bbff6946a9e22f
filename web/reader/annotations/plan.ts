// What writing an annotation import does to the marks already stored: new marks are added; a mark imported
// before is replaced (the repository counts that as an edit for sync), and a note the user wrote on it is kept.
import type { AnnotationMark, PdfAnnotationImport } from "../../formats/pdf/all";
import type { Mark } from "../../store";

export interface AnnotationWrite {
  rows: Mark[];
  added: number;
  overwritten: number;
}

export function planAnnotationWrite(marks: readonly AnnotationMark[], existing: readonly Mark[]): AnnotationWrite {
  const byId = new Map(existing.map((m) => [m.id, m]));
  let overwritten = 0;
  const rows = marks.map((m): Mark => {
    const old = byId.get(m.id);
    if (!old) return { ...m };
    overwritten++;
    const note = old.note && old.note.trim() ? old.note : m.note;
    return { ...m, note };
  });
  return { rows, added: rows.length - overwritten, overwritten };
}

const SAMPLE_CHARS = 26;

/** "「text」 · 含笔记 · P 3": one sample line of the preview. */
export function sampleLine(m: AnnotationMark): string {
  const text = m.text.length > SAMPLE_CHARS ? m.text.slice(0, SAMPLE_CHARS) + "…" : m.text;
  return `「${text}」${m.note.trim() ? " · 含笔记" : ""} · P${m.blockIdx + 1}`;
}

/** The preview's headline: what was found, what will be written, what is skipped and what is replaced. */
export function previewLine(result: PdfAnnotationImport, summary: string, overwritten: number): string {
  let line = `扫描到 ${summary}，可写入 ${result.marks.length} 条`;
  if (result.skipped > 0) line += `（${result.skipped} 条定位不到文字，将跳过）`;
  if (overwritten > 0) line += `；其中 ${overwritten} 条以前导入过，将更新（保留你写的笔记）`;
  return line;
}

export const writtenToast = (w: Pick<AnnotationWrite, "added" | "overwritten">): string =>
  `已导入批注：新增 ${w.added} 条` + (w.overwritten > 0 ? `，覆盖 ${w.overwritten} 条` : "");
