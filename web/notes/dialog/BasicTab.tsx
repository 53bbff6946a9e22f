// General formats: Markdown, JSON, HTML and print, with the print layout and a live preview.
import { useMemo, useState } from "react";
import { previewAnnotationExport, exportAnnotations, type AnnotationFormat } from "../annotations/exportAnnotations";
import { PRINT_FONT_FAMILIES, PRINT_FONT_SIZES, loadPrintOptions, savePrintOptions, type PrintFontFamily, type PrintFontSize, type PrintOptions } from "../annotations/printOptions";
import { useExportServices } from "./context";
import type { ExportTabProps } from "./tabs";

const FORMATS: [AnnotationFormat, string][] = [
  ["markdown", "Markdown"],
  ["json", "JSON"],
  ["html", "HTML"],
  ["pdf", "PDF(打印)"],
];
const SIZES: [PrintFontSize, string][] = [
  ["sm", "小"],
  ["md", "中"],
  ["lg", "大"],
];
const FAMILIES: [PrintFontFamily, string][] = [
  ["song", "宋"],
  ["hei", "黑"],
  ["kai", "楷"],
  ["serif", "衬线"],
];
const FLAGS: [keyof Pick<PrintOptions, "header" | "footer" | "pageNumbers" | "bookPerPage">, string][] = [
  ["header", "页眉"],
  ["footer", "页脚"],
  ["pageNumbers", "页码"],
  ["bookPerPage", "每书一页"],
];

export function BasicTab({ scope, annotations, onClose }: ExportTabProps) {
  const { repo } = useExportServices();
  const [format, setFormat] = useState<AnnotationFormat>("markdown");
  const [print, setPrint] = useState<PrintOptions>(() => loadPrintOptions());
  const preview = useMemo(() => previewAnnotationExport(annotations, format), [annotations, format]);
  const change = (patch: Partial<PrintOptions>) => {
    const next = { ...print, ...patch };
    setPrint(next);
    savePrintOptions(next);
  };
  const { books } = annotations;
  const { marks, notes, bookmarks } = annotations.totals;
  const empty = books.length === 0 || marks + bookmarks === 0;
  const layout = format === "html" || format === "pdf";

  return (
    <div className="exp-basic">
      <div className="exp-row">
        <span className="exp-label">格式</span>
        <div className="seg">
          {FORMATS.map(([key, label]) => (
            <button key={key} type="button" className={`seg-btn${format === key ? " on" : ""}`} onClick={() => setFormat(key)}>
              {label}
            </button>
          ))}
        </div>
      </div>
      {layout && (
        <div className="exp-row exp-layout" data-testid="exp-print-options">
          <span className="exp-label">版式</span>
          <div className="seg">
            {SIZES.map(([key, label]) => (
              <button key={key} type="button" className={`seg-btn${print.fontSize === key ? " on" : ""}`} onClick={() => change({ fontSize: key })}>
                {label}
              </button>
            ))}
          </div>
          <div className="seg">
            {FAMILIES.map(([key, label]) => (
              <button key={key} type="button" className={`seg-btn${print.fontFamily === key ? " on" : ""}`} onClick={() => change({ fontFamily: key })}>
                {label}
              </button>
            ))}
          </div>
          {FLAGS.map(([key, label]) => (
            <label key={key} className="exp-check-box">
              <input type="checkbox" checked={print[key]} onChange={(e) => change({ [key]: e.target.checked })} />
              {label}
            </label>
          ))}
        </div>
      )}
      <p className="exp-hint">
        Markdown / JSON / HTML 直接下载；PDF 会打开打印窗口，在打印对话框选「另存为 PDF」即可。 多本书会自动生成目录页，标题层级会转成 PDF 大纲书签。
      </p>
      <details className="exp-hint">
        <summary>导出后说明（PDF 元数据与文件体积）</summary>
        <ul>
          <li>PDF 标题：按书名写入，成为 PDF 文件的标题。</li>
          <li>文件体积：由浏览器的打印引擎决定。</li>
          <li>暂不支持：PDF/A、权限级别与字体嵌入无法通过打印设置。</li>
        </ul>
      </details>
      <div className="exp-preview-head">
        <b>实时预览</b>
        <span data-testid="exp-counts">
          {books.length} 本书 · 划线 {marks}（笔记 {notes}）· 书签 {bookmarks}
        </span>
      </div>
      <div className="exp-preview" data-testid="exp-preview">
        {empty ? (
          <p className="exp-none">（当前范围没有可导出的批注）</p>
        ) : preview.kind === "text" ? (
          <pre>{preview.text}</pre>
        ) : (
          <div
            className="exp-paper"
            style={{ fontFamily: PRINT_FONT_FAMILIES[print.fontFamily], fontSize: PRINT_FONT_SIZES[print.fontSize] }}
            // built from escaped text only (annotationHtmlBody)
            dangerouslySetInnerHTML={{ __html: preview.html }}
          />
        )}
      </div>
      <div className="exp-actions">
        <button type="button" className="btn" onClick={onClose}>
          取消
        </button>
        <button
          type="button"
          className="btn primary"
          data-testid="exp-export"
          onClick={() => {
            void exportAnnotations(repo, format, scope, print);
            onClose();
          }}
        >
          导出并下载
        </button>
      </div>
    </div>
  );
}
