// The notice shown when a book's text cannot be read: why, what it means, and OCR to make a text layer.
import { ocrClient } from "../../host/ocr";
import { cancelOcr, startOcrWithConfirm, useOcrState } from "../../ocr/ocrQueue";
import type { TextIssue } from "./digest";
import { textReasonMessage } from "./digest";
import type { StudioBook } from "./services";

const TAGS: Record<string, string> = { scanned: "扫描版 PDF", partial: "识别不完整" };

function body(issue: TextIssue, ocrActive: boolean): string {
  const { reason, pages } = issue;
  if (reason === "scanned") {
    let t = "这本书" + (pages ? `共 ${pages} 页，` : "") + "每页都是图片，模型读不到文字。可以先用「识别文字」生成一份带文字层的副本 （不改动原文件，识别完存在本机），之后拆解、问书、搜索都能用。";
    if (!ocrActive) t += "按每页约 1 分钟估算" + (pages ? `，${Math.max(0.1, (pages * 75) / 3600).toFixed(1)} 小时` : "") + "，建议挂机。";
    return t;
  }
  if (reason === "partial") return "上次的文字识别中途停了，只识别出前面几页（" + (pages ? `全书 ${pages} 页，` : "") + "这点文字拆不出章节）。重新识别一次即可，会覆盖上次的产物。";
  if (reason === "missing") return "原文件可能被移动到别处或删除了。请在书架里重新导入这本书，再回来拆解。";
  if (reason === "encrypted") return "这份 PDF 需要密码。先换一份无密码的文件（或在阅读器里解锁后导出）。";
  return "这份文件里没有可用文字。换一本 EPUB / TXT / 有文字层的 PDF 再试。";
}

export function TextIssuePanel({ issue, book, onContinue }: { issue: TextIssue; book: StudioBook; onContinue(): void }) {
  const ocr = useOcrState(book.id);
  const active = ocr.phase === "queued" || ocr.phase === "running";
  const job = () => ({ bookId: book.id, srcPath: book.originRef || book.sourceRef, pages: issue.pages || book.pageCount || 0 });
  const redo = async () => {
    await ocrClient.discard(book.id).catch(() => false);
    await startOcrWithConfirm(job());
  };
  return (
    <div className="cs-textissue" data-testid="cs-textissue">
      <span className="cs-tag">{TAGS[issue.reason] ?? "读不到正文"}</span>
      <b>{textReasonMessage(issue.reason)}</b>
      <p>{body(issue, active)}</p>
      {active && (
        <div className="cs-ocr">
          <span>{ocr.phase === "queued" ? "排队中…" : `正在识别第 ${ocr.page} / ${ocr.total} 页`}</span>
          <div className="cs-bar">
            <i style={{ width: `${ocr.total ? (ocr.page / ocr.total) * 100 : 0}%` }} />
          </div>
          <button type="button" className="cs-btn" onClick={() => cancelOcr(book.id)}>
            取消识别
          </button>
        </div>
      )}
      {ocr.phase === "done" && issue.reason !== "partial" && (
        <div className="cs-ocr">
          <span>文字层已生成，可以继续拆解了</span>
          <button type="button" className="cs-btn primary" onClick={onContinue}>
            继续拆解
          </button>
        </div>
      )}
      {(ocr.phase === "failed" || ocr.phase === "unsupported") && (
        <p className="cs-ocr-fail">{"本机 OCR 引擎不可用" + (ocr.error ? `：${ocr.error}` : "") + "。可以在「设置 → OCR」里安装识别引擎， 或者换一本有文字层的版本。"}</p>
      )}
      {issue.reason === "scanned" && !active && ocr.phase !== "done" && (
        <div className="cs-ocr">
          <button type="button" className="cs-btn primary" onClick={() => void startOcrWithConfirm(job())}>
            识别文字（OCR）
          </button>
          <span className="cs-hint">识别期间可以正常阅读，任务在后台继续</span>
        </div>
      )}
      {issue.reason === "partial" && !active && (
        <div className="cs-ocr">
          <button type="button" className="cs-btn primary" onClick={() => void redo()}>
            重新识别文字
          </button>
          <span className="cs-hint">会先删掉上次的半成品，再从头识别</span>
        </div>
      )}
    </div>
  );
}
