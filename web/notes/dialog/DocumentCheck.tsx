// The check before export: the document lint over the books in scope (at most 30), with a summary and
// one collapsible card per book, so the user can fix the source files.
import { useState } from "react";
import { LINT_SEVERITY_LABELS, lintKindLabel } from "../../creator/lint/labels";
import type { LintIssue, LintResult } from "../../creator/lint/lintDocument";
import type { BookMeta } from "../../store";
import { collectAnnotations, type ExportScope } from "../annotations/collect";
import { useExportServices } from "./context";

const MAX_BOOKS = 30;
const NO_TEXT = "无法读取文本（文件缺失，或 PDF 无文字层）";

export interface BookCheckResult {
  bookId: string;
  title: string;
  format: string;
  score: number;
  issues: LintIssue[];
  stats: LintResult["stats"];
  error?: string;
}

export interface DocumentCheckState {
  status: "idle" | "running" | "done";
  progress: string;
  books: BookCheckResult[];
  truncated: boolean;
}

const IDLE: DocumentCheckState = { status: "idle", progress: "", books: [], truncated: false };
const ZERO_STATS = { blocks: 0, headings: 0, images: 0, links: 0, words: 0 };

const scoreClass = (score: number) => (score >= 85 ? "score-good" : score >= 60 ? "score-mid" : "score-bad");
const countOf = (issues: readonly LintIssue[], severity: LintIssue["severity"]) => issues.filter((i) => i.severity === severity).length;

export function DocumentCheck({ scope }: { scope: ExportScope }) {
  const services = useExportServices();
  const [check, setCheck] = useState<DocumentCheckState>(IDLE);

  const runDocumentCheck = async () => {
    setCheck({ ...IDLE, status: "running", progress: "准备中…" });
    const inScope: BookMeta[] = collectAnnotations(services.repo, scope).books.map((b) => b.book);
    const kept = inScope.slice(0, MAX_BOOKS);
    const books: BookCheckResult[] = [];
    const { lintDocument } = await import("../../creator/lint/lintDocument");
    for (const [i, book] of kept.entries()) {
      setCheck((c) => ({ ...c, progress: `检查中 ${i + 1}/${kept.length}：${book.title}` }));
      const loaded = await services.loadBlocks(book).catch(() => null);
      if (!loaded) {
        books.push({ bookId: book.id, title: book.title, format: book.format, score: 0, issues: [], stats: ZERO_STATS, error: NO_TEXT });
        continue;
      }
      const result = lintDocument(loaded.blocks, { isScanned: loaded.isScanned, format: loaded.format });
      books.push({ bookId: book.id, title: loaded.title, format: loaded.format, score: result.score, issues: result.issues, stats: result.stats });
    }
    setCheck({ status: "done", progress: "", books, truncated: inScope.length > MAX_BOOKS });
  };

  return (
    <section className="exp-check" data-testid="exp-check">
      <div className="exp-check-head">
        <h3>导出前内容检查</h3>
        <button type="button" className="btn" disabled={check.status === "running"} onClick={() => void runDocumentCheck()} data-testid="exp-check-run">
          {check.status === "done" ? "重新检查" : "运行检查"}
        </button>
      </div>
      <p className="exp-hint">检查「当前范围」内书的标题层级 / 图片替代文本 / 链接 / 伪列表等规范性问题，方便你回到源文件修正。</p>
      {check.status === "running" && <p className="exp-check-progress">{check.progress}</p>}
      {check.status === "done" && <BookCheckSummary books={check.books} />}
      {check.status === "done" && check.truncated && <p className="exp-hint">导出范围内的书较多，只检查了前 {check.books.length} 本（可在阅读器里逐本检查其余）。</p>}
    </section>
  );
}

function BookCheckSummary({ books }: { books: BookCheckResult[] }) {
  const all = books.flatMap((b) => b.issues);
  const average = books.length ? Math.round(books.reduce((s, b) => s + b.score, 0) / books.length) : 0;
  return (
    <div className="exp-check-summary" data-testid="exp-check-summary">
      <div className="exp-check-counts">
        <span>检查 {books.length} 本</span>
        <span>平均分 {average}</span>
        <span className="sev-error">必须处理 {countOf(all, "error")}</span>
        <span className="sev-warn">建议 {countOf(all, "warn")}</span>
        <span className="sev-info">可优化 {countOf(all, "info")}</span>
      </div>
      {books.map((b) => (
        <BookCheckCard key={b.bookId} book={b} />
      ))}
    </div>
  );
}

function BookCheckCard({ book }: { book: BookCheckResult }) {
  if (book.error) {
    return (
      <div className="exp-check-book">
        <b>《{book.title}》</b> <span className="exp-check-error">{book.error}</span>
      </div>
    );
  }
  const { stats, issues } = book;
  return (
    <details className="exp-check-book">
      <summary>
        <b>《{book.title}》</b> <span className={scoreClass(book.score)}>{book.score}</span>{" "}
        <span className="exp-check-stats">
          {stats.blocks} 块 · {stats.headings} 标题 · {stats.images} 图 · {stats.links} 链接
        </span>{" "}
        <span className="sev-error">{countOf(issues, "error")}</span> <span className="sev-warn">{countOf(issues, "warn")}</span>{" "}
        <span className="sev-info">{countOf(issues, "info")}</span>
      </summary>
      {issues.length === 0 ? (
        <p className="exp-check-clean">未发现规范性问题 ✓</p>
      ) : (
        <ul className="exp-check-issues">
          {issues.map((issue, i) => (
            <li key={i} className={`exp-issue-${issue.severity}`}>
              <span className="exp-check-sev">{LINT_SEVERITY_LABELS[issue.severity]}</span> <span className="exp-check-kind">{lintKindLabel(issue.kind)}</span>{" "}
              {issue.message}
              {issue.excerpt && <q className="exp-check-excerpt">{issue.excerpt}</q>}
              <div className="exp-check-suggest">→ {issue.suggestion}</div>
            </li>
          ))}
        </ul>
      )}
    </details>
  );
}
