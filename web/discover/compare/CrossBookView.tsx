// "跨书知识关联": pick books of the library, read their texts one after another, extract each book's concepts
// on the device, and show what the books share, how they differ, where one names another, and the gaps.
import { useEffect, useRef, useState } from "react";
import { analyzeBookStructure, loadManyFullText, StudyViewFrame } from "../../ai";
import { repo, type BookMeta } from "../../store";
import { Icon } from "../../ui/Icon";
import { toggledIn } from "../../ui/sets";
import { StudyDialog } from "../dialog/StudyDialog";
import { exportMarkdown } from "../dialog/exportMarkdown";
import { useToast } from "../useToast";
import { compareBooks, type Agreement, type CrossBookItem, type CrossBookResult, type GapKind } from "./compareBooks";
import { CITATION_VERBS, crossBookMarkdown, keywordsText } from "./markdown";
import "./compare.css";

export interface CrossBookViewProps {
  onOpenBook(bookId: string): void;
  onClose(): void;
  /** The text loader; the library's own by default. */
  loadTexts?: typeof loadManyFullText;
}

type Tab = "concepts" | "comparisons" | "citations" | "gaps";

const INITIAL_PICKS = 3;
const SHOWN = 40;
const BADGES: Record<Agreement, string> = { same: "说法一致", partial: "部分重叠", differ: "说法不同", "not-defined": "缺定义", "single-source": "单一来源" };
const GAP_BADGES: Record<GapKind, string> = { "no-definition": "多本书都没给定义", "single-source": "只有一本书讲到", "concept-only": "反复强调但未成概念" };

interface Failure {
  title: string;
  reason: string;
}

function ConceptsTab({ r, onOpenBook }: { r: CrossBookResult; onOpenBook(id: string): void }) {
  if (!r.concepts.length) return <p className="st-absent">没有抽到任何概念（这几本书的概念抽取结果为空）。</p>;
  return (
    <>
      {r.concepts.slice(0, SHOWN).map((c) => (
        <div key={c.term} className="st-sec cb-card">
          <div className="cb-card-head">
            <b className="cb-term">{c.term}</b>
            <span className={"st-kind " + (c.agreement === "differ" ? "k-warn" : "k-qa")}>{BADGES[c.agreement]}</span>
          </div>
          <div className="cb-summary">{c.summary}</div>
          {c.books.map((e) => (
            <div key={e.bookId} className="cb-source">
              <button type="button" className="st-book-link" onClick={() => onOpenBook(e.bookId)}>
                {"《" + e.title + "》"}
              </button>
              {"：" + (e.definition || "（本书未给出显式定义）") + " · " + e.mentions + " 次"}
            </div>
          ))}
        </div>
      ))}
    </>
  );
}

function ComparisonsTab({ r }: { r: CrossBookResult }) {
  if (!r.comparisons.length) return <p className="st-absent">没有两本以上书共同讲到的概念，无法对比。</p>;
  return (
    <>
      <p className="cb-hint">
        下面是各书对同一概念的<b>原句</b>（定义或原句），不做立场推断，也不判断谁对。
      </p>
      {r.comparisons.map((c) => (
        <div key={c.term} className="st-sec">
          <div className="cb-card-head">
            <b className="cb-term">{c.term}</b>
            {c.divergent && <span className="st-kind k-warn">说法不一致</span>}
          </div>
          <table className="cb-table">
            <thead>
              <tr>
                <th>作者</th>
                <th>书</th>
                <th>书里的说法</th>
              </tr>
            </thead>
            <tbody>
              {c.rows.map((row, i) => (
                <tr key={i}>
                  <td>{row.author}</td>
                  <td>{"《" + row.book + "》"}</td>
                  <td>{row.statement}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ))}
    </>
  );
}

function CitationsTab({ r }: { r: CrossBookResult }) {
  return (
    <>
      <p className="cb-hint">
        识别方式：某本书的正文里出现了另一本书的<b>标题或作者名</b>（不是学术引用格式解析）。
      </p>
      {r.citations.length ? (
        r.citations.map((c, i) => (
          <div key={i} className="st-sec cb-citation">
            <div>{"《" + c.fromTitle + "》" + CITATION_VERBS[c.kind] + "《" + c.toTitle + "》"}</div>
            <blockquote className="cb-evidence">{c.evidence}</blockquote>
          </div>
        ))
      ) : (
        <p className="st-absent">没有识别到书与书之间的提及（也可能只是因为这几本书互不引用）。</p>
      )}
    </>
  );
}

function GapsTab({ r }: { r: CrossBookResult }) {
  if (!r.gaps.length) return <p className="st-absent">没有发现明显缺口。</p>;
  return (
    <>
      {r.gaps.map((g) => (
        <div key={g.kind + g.topic} className="st-sec">
          <div className="cb-card-head">
            <b className="cb-term">{g.topic}</b>
            <span className={"st-kind " + (g.kind === "no-definition" ? "k-warn" : "k-qa")}>{GAP_BADGES[g.kind]}</span>
          </div>
          <div className="cb-summary">{g.reason}</div>
          <div className="cb-keywords">{keywordsText(g.searchKeywords)}</div>
        </div>
      ))}
    </>
  );
}

export function CrossBookView({ onOpenBook, onClose, loadTexts = loadManyFullText }: CrossBookViewProps) {
  const [library] = useState<BookMeta[]>(() => repo.listBooks());
  const [picked, setPicked] = useState<Set<string>>(() => new Set(library.slice(0, INITIAL_PICKS).map((b) => b.id)));
  const [result, setResult] = useState<CrossBookResult | null>(null);
  const [failures, setFailures] = useState<Failure[]>([]);
  const [busy, setBusy] = useState("");
  const [tab, setTab] = useState<Tab>("concepts");
  const [toast, showToast] = useToast();
  const live = useRef(true);
  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );

  const start = async () => {
    if (busy) return;
    const chosen = library.filter((b) => picked.has(b.id));
    if (chosen.length < 2) {
      showToast("至少选两本书才能做跨书关联");
      return;
    }
    setResult(null);
    setFailures([]);
    setBusy("正在读取 0/" + chosen.length + " 本…");
    try {
      const texts = await loadTexts(chosen, (i, count, title) => {
        if (live.current) setBusy(i < count ? "正在读取 " + (i + 1) + "/" + count + "：" + title : "正在汇总…");
      });
      if (!live.current) return;
      const failed = texts.failed.map((f) => ({ title: f.book.title, reason: f.reason }));
      setFailures(failed);
      if (texts.loaded.length < 2) {
        showToast("可读的书不足两本，无法做跨书关联");
        return;
      }
      const items: CrossBookItem[] = texts.loaded.map((b) => ({
        bookId: b.bookId,
        title: b.title,
        author: b.author,
        km: analyzeBookStructure(b.full, { title: b.title }),
        text: b.full.text,
      }));
      setResult(compareBooks(items));
      setTab("concepts");
    } finally {
      if (live.current) setBusy("");
    }
  };

  const save = async () => {
    if (!result) return;
    const msg = await exportMarkdown("跨书知识关联.md", crossBookMarkdown(result));
    if (msg) showToast(msg);
  };

  const stats = result
    ? "涉及 " + result.books.length + " 本书 · 概念 " + result.stats.totalConcepts + " 个 · " + result.stats.sharedConcepts + " 个被多本书讲到 · " + result.stats.pairCitations + " 条书间提及"
    : "书架共 " + library.length + " 本，已选 " + picked.size + " 本";
  const tabs = result
    ? [
        { key: "concepts", label: "概念 " + result.concepts.length },
        { key: "comparisons", label: "观点对比 " + result.comparisons.length },
        { key: "citations", label: "书间提及 " + result.citations.length },
        { key: "gaps", label: "知识缺口 " + result.gaps.length },
      ]
    : undefined;

  return (
    <StudyDialog label="跨书知识关联" testId="cross-book" onClose={onClose}>
      <StudyViewFrame
        title="跨书知识关联"
        icon={<Icon name="nodes" size={18} />}
        stats={stats}
        tabs={tabs}
        active={tab}
        onTab={(key) => setTab(key as Tab)}
        actions={
          <>
            {result && (
              <button type="button" className="btn" onClick={() => void save()}>
                导出 Markdown
              </button>
            )}
            <button type="button" className="btn primary" disabled={!!busy} onClick={() => void start()}>
              开始关联
            </button>
          </>
        }
        busy={busy || undefined}
        toast={toast}
        onClose={onClose}
      >
        <div className="cb-picks-box">
          <div className="cb-picks-title">选择要关联的书（建议 3–6 本同主题）</div>
          {library.length ? (
            <div className="cb-picks">
              {library.map((b) => (
                <button
                  key={b.id}
                  type="button"
                  className={picked.has(b.id) ? "st-pick on" : "st-pick"}
                  aria-pressed={picked.has(b.id)}
                  title={b.author}
                  onClick={() => setPicked((s) => toggledIn(s, b.id))}
                >
                  {b.title}
                </button>
              ))}
            </div>
          ) : (
            <p className="st-absent">书架是空的，先导入几本书。</p>
          )}
        </div>
        {failures.length > 0 && (
          <div className="st-warn">{"以下书读不了文本，已跳过：" + failures.map((f) => "《" + f.title + "》（" + f.reason + "）").join("；")}</div>
        )}
        {!result ? (
          <p className="st-absent">选好之后点「开始关联」。会逐本读取全文（大书可能几十秒），然后汇总概念、观点、提及与缺口。</p>
        ) : tab === "concepts" ? (
          <ConceptsTab r={result} onOpenBook={onOpenBook} />
        ) : tab === "comparisons" ? (
          <ComparisonsTab r={result} />
        ) : tab === "citations" ? (
          <CitationsTab r={result} />
        ) : (
          <GapsTab r={result} />
        )}
      </StudyViewFrame>
    </StudyDialog>
  );
}
