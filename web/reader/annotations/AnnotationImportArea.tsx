// The marks panel's import area of a PDF book: the import button (busy while scanning) and the preview
// with its samples and the write and cancel buttons.
import type { AnnotationImport } from "./useAnnotationImport";
import "./annotations.css";

export function AnnotationImportArea({ state }: { state: AnnotationImport }): JSX.Element {
  const { busy, preview } = state;
  return (
    <div className="pa-import">
      <button
        type="button"
        className="pa-button"
        title="把 PDF 文件里已经存在的高亮、下划线、删除线、便利贴转成 Quillmar 标注"
        disabled={busy !== null}
        onClick={() => void state.scan()}
      >
        {busy ?? "导入 PDF 自带批注"}
      </button>
      {preview && (
        <div className="pa-preview">
          <div className="pa-line">{preview.line}</div>
          <ul className="pa-samples">
            {preview.samples.map((s, i) => (
              <li key={i}>{s}</li>
            ))}
          </ul>
          <div className="pa-actions">
            <button type="button" className="btn primary" onClick={state.write}>
              写入笔记库
            </button>
            <button type="button" className="btn" onClick={state.cancel}>
              取消
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
