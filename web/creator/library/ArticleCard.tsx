// A saved article in the library, and the viewer that shows it whole over the page.
import type { KeyboardEvent } from "react";
import { useEscapeLayer } from "../../ui/keys";
import { articlePlatformName, type CreatorArticle } from "../workspace";
import { markdownToHtml } from "../studio/markdown";
import { platformColour, relativeTime, snippet } from "./format";

/** Tags shown on a card. */
const CARD_TAGS = 4;

function Badge({ article }: { article: CreatorArticle }) {
  return (
    <span className="al-badge" style={{ background: platformColour(article.platform) }}>
      {articlePlatformName(article)}
    </span>
  );
}

function Meta({ article }: { article: CreatorArticle }) {
  return (
    <div className="al-meta">
      <Badge article={article} />
      {article.bookTitle && <span>《{article.bookTitle}》</span>}
      <span>{relativeTime(article.updatedAt)}</span>
      <span>{article.hasImages ? "已配图" : "未配图"}</span>
    </div>
  );
}

export interface ArticleCardProps {
  article: CreatorArticle;
  onView(): void;
  onEdit(): void;
  onDelete(): void;
}

export function ArticleCard({ article, onView, onEdit, onDelete }: ArticleCardProps) {
  const onKey = (e: KeyboardEvent) => {
    if (e.target !== e.currentTarget || (e.key !== "Enter" && e.key !== " ")) return;
    e.preventDefault();
    onView();
  };
  const act = (run: () => void) => (e: { stopPropagation(): void }) => {
    e.stopPropagation();
    run();
  };
  return (
    <div className="al-article" role="button" tabIndex={0} data-testid="al-article" onClick={onView} onKeyDown={onKey}>
      <strong className="al-article-title">{article.title || "（无标题）"}</strong>
      <Meta article={article} />
      <p className="al-snippet">{snippet(article.body)}</p>
      {article.tags?.length > 0 && (
        <div className="al-tags">
          {article.tags.slice(0, CARD_TAGS).map((t) => (
            <span key={t}>#{t}</span>
          ))}
        </div>
      )}
      <div className="al-actions">
        <button type="button" className="btn" onClick={act(onView)}>
          查看
        </button>
        <button type="button" className="btn primary" onClick={act(onEdit)}>
          继续编辑
        </button>
        <button type="button" className="btn danger" onClick={act(onDelete)}>
          删除
        </button>
      </div>
    </div>
  );
}

export function ArticleViewer({ article, onClose }: { article: CreatorArticle; onClose(): void }) {
  useEscapeLayer(true, onClose);
  return (
    <div className="modal-mask al-viewer-mask" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <section className="modal al-viewer" role="dialog" aria-label={article.title || "（无标题）"} data-testid="al-viewer">
        <header className="al-viewer-head">
          <h3>{article.title || "（无标题）"}</h3>
          <button type="button" className="btn" onClick={onClose}>
            关闭
          </button>
        </header>
        <Meta article={article} />
        {article.tags?.length > 0 && (
          <div className="al-tags">
            {article.tags.map((t) => (
              <span key={t}>#{t}</span>
            ))}
          </div>
        )}
        <div className="al-body" dangerouslySetInnerHTML={{ __html: markdownToHtml(article.body) }} />
      </section>
    </div>
  );
}
