// PDF text mode: the PDF's pages swapped for a reflowed text version of the same book, and back, keeping the
// reader's place. The PDF document stays open underneath while its reflow is shown.
import type { BookDocument, LayoutOptions } from "../../formats";

/** What text mode needs of a reflowed PDF (`PdfReflowBook`). */
export interface ReflowDoc extends BookDocument {
  build(progress?: (done: number, total: number) => void): Promise<number>;
  readonly hasNoText: boolean;
  ensurePaginated(width: number, height: number, options?: LayoutOptions): void;
  pageOfBlock(block: number): number;
  pdfPageOf(page: number): number;
}

export const TEXT_MODE = {
  left: "已切回原始版面",
  scanned: "这是扫描版 PDF，没有文字层，无法重排为文本",
  noText: "这份 PDF 没有可提取的文字层，无法重排为文本",
  entered: (pages: number) => `已重排为文本：${pages} 页，可自由调整字号与主题`,
  failed: (message: string) => `重排失败：${message}`,
  progress: (done: number, total: number) => `正在重排 ${done}/${total} 页…`,
  building: "重排中…",
  labelOn: "原版面",
  labelOff: "文本",
  titleOn: "当前是文本重排模式，点此回到 PDF 原始版面",
  titleOff: "把 PDF 文字按阅读顺序重排：可调字号、用夜间主题",
} as const;

const clampPage = (p: number, count: number) => Math.max(0, Math.min(Math.max(0, count - 1), Number.isFinite(p) ? Math.floor(p) : 0));

/** Where text mode was entered: the PDF page, and the reflowed page it led to. */
export interface TextModeEntry {
  pdfPage: number;
  page: number;
}

/**
 * Leaving text mode: the PDF page shown on the current reflowed page (the page text mode was entered on when
 * the reader has not moved since: a reflowed page often begins with the end of the page before); the reflow
 * is destroyed.
 */
export function leaveTextMode(reflow: ReflowDoc, pdf: BookDocument, page: number, entry?: TextModeEntry | null): number {
  let target = page;
  try {
    const p = entry && entry.page === page ? entry.pdfPage : reflow.pdfPageOf(page);
    if (Number.isFinite(p)) target = p;
  } catch {
    // the current page itself
  }
  reflow.destroy();
  return clampPage(target, pdf.pageCount);
}

export interface EnterDeps {
  makeReflow(pdf: BookDocument, theme: string): ReflowDoc;
  theme: string;
  /** The page box the reflow is laid out for, and the layout options (their `pdfDark` is dropped). */
  box: { w: number; h: number };
  options: LayoutOptions;
  onProgress(text: string): void;
  toast(text: string): void;
}

/** Entering text mode on PDF page `page`: the built and laid-out reflow and its page, or null (with a toast). */
export async function enterTextMode(pdf: BookDocument, page: number, deps: EnterDeps): Promise<{ reflow: ReflowDoc; page: number } | null> {
  // a PDF opened a moment ago may still be finding out whether it is scanned
  await pdf.settled;
  if (pdf.isScanned) {
    deps.toast(TEXT_MODE.scanned);
    return null;
  }
  let reflow: ReflowDoc | null = null;
  try {
    reflow = deps.makeReflow(pdf, deps.theme);
    const empty = await reflow.build((done, total) => deps.onProgress(TEXT_MODE.progress(done, total)));
    if (reflow.hasNoText || empty >= pdf.pageCount) {
      reflow.destroy();
      deps.toast(TEXT_MODE.noText);
      return null;
    }
    const { pdfDark: _dark, ...options } = deps.options;
    reflow.ensurePaginated(deps.box.w, deps.box.h, options);
    const target = clampPage(reflow.pageOfBlock(page), reflow.pageCount);
    deps.toast(TEXT_MODE.entered(reflow.pageCount));
    return { reflow, page: target };
  } catch (err) {
    reflow?.destroy();
    deps.toast(TEXT_MODE.failed(err instanceof Error ? err.message : String(err)));
    return null;
  }
}
