// The booklist composer: the ticked books stitched into one Markdown post from their cached analyses.
import { useState } from "react";
import { buildThemeBookList } from "../../ai/cache";
import { booklistRows } from "./format";

/** How long the copy button says it copied, ms. */
const COPIED_MS = 1800;

export function Booklist({ ticked }: { ticked: string[] }) {
  const [title, setTitle] = useState("");
  const [intro, setIntro] = useState("");
  const [text, setText] = useState("");
  const [copyStatus, setCopyStatus] = useState("");

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopyStatus("已复制");
      setTimeout(() => setCopyStatus((s) => (s === "已复制" ? "" : s)), COPIED_MS);
    } catch {
      setCopyStatus("复制失败，请手动选择");
    }
  };

  return (
    <section className="al-sec al-booklist" data-testid="al-booklist">
      <h3 className="al-head">拼一篇主题书单</h3>
      <p className="al-tip">在上面勾选 2 本以上，起个标题就能生成（本地拼，不花 AI）。适合发「一次性读完这 N 本」类笔记。</p>
      <input className="al-input" value={title} placeholder="书单标题，如：焦虑自救书单" onChange={(e) => setTitle(e.target.value)} />
      <input className="al-input" value={intro} placeholder="开场白（可选），如：这半年读下来最想推荐的三本" onChange={(e) => setIntro(e.target.value)} />
      <button type="button" className="btn primary" disabled={ticked.length < 2} onClick={() => setText(buildThemeBookList(ticked, title, intro))}>
        生成书单（已选 {ticked.length} 本）
      </button>
      {text && (
        <div className="al-result">
          <textarea className="al-input" readOnly value={text} rows={booklistRows(text)} data-testid="al-booklist-text" />
          <div className="al-actions">
            <button type="button" className="btn" onClick={() => void copy()}>
              {copyStatus || "复制书单"}
            </button>
            <button type="button" className="btn ghost" onClick={() => setText("")}>
              收起
            </button>
          </div>
        </div>
      )}
    </section>
  );
}
