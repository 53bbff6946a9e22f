// Shown instead of the reader when a book cannot be opened: the message, re-import and the way back.
import { useRef } from "react";
import { FilePicker } from "../../ui/FilePicker";

export const REIMPORT_ACCEPT = ".pdf,.epub,.txt,.md,.markdown,.docx,.html,.htm,.htmlz,.cbz,.cbr,.mobi,.azw3";

export interface ReaderErrorProps {
  title: string;
  message: string;
  busy?: boolean;
  onReimport(file: File): void;
  onBack(): void;
}

export function ReaderError(p: ReaderErrorProps) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <div className="reader-error">
      <h2>无法打开这本书</h2>
      <p className="re-message">{p.message}</p>
      <div className="re-actions">
        <button type="button" className="btn primary" disabled={p.busy} onClick={() => input.current?.click()}>
          重新导入此文件
        </button>
        <button type="button" className="btn" onClick={p.onBack}>
          返回书架
        </button>
      </div>
      <p className="re-note">重新导入只替换《{p.title}》这一本，其他书不受影响，你的原文件也不会被改动。</p>
      <FilePicker ref={input} accept={REIMPORT_ACCEPT} onFile={p.onReimport} />
    </div>
  );
}
