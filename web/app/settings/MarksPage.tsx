// "笔记划线": every mark of the library, newest first, by book.
import type { Mark } from "../../store";
import { groupMarks } from "./marks";

export function MarksPage({ marks, titles }: { marks: readonly Mark[]; titles: ReadonlyMap<string, string> }) {
  if (!marks.length) return <p className="set-empty">还没有划线。阅读时长按正文选中文字，即可划线或写笔记。</p>;
  return (
    <>
      {groupMarks(marks, titles).map((g) => (
        <section className="set-section" key={g.bookId} data-testid="settings-mark-group">
          <h3 className="set-group-title">
            <span>{g.title}</span>
            <span className="set-group-count">{g.count} 条</span>
          </h3>
          <ul className="set-group set-marks">
            {g.shown.map((m) => (
              <li key={m.id} className="set-mark">
                <p className="set-mark-text">{m.text || "（原文已缺失）"}</p>
                {m.note?.trim() && <p className="set-mark-note">{m.note}</p>}
                <time className="set-mark-date">{new Date(m.createdAt).toLocaleDateString("zh-CN")}</time>
              </li>
            ))}
            {g.hidden > 0 && <li className="set-mark-more">还有 {g.hidden} 条未显示</li>}
          </ul>
        </section>
      ))}
    </>
  );
}
