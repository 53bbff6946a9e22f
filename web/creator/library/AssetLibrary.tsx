// The creator's store room: saved articles, the books already broken down with the size of their banks,
// a quote search across those books and a booklist stitched together locally. It keeps nothing itself:
// both stores are read again after every deletion.
import { useMemo, useState } from "react";
import { allCachedAnalyses, removeBookAnalysis, searchCachedQuotes } from "../../ai/cache";
import { deleteArticle, listArticles, type CreatorArticle } from "../workspace";
import { ArticleCard, ArticleViewer } from "./ArticleCard";
import { BookRow } from "./BookRow";
import { Booklist } from "./Booklist";
import "./assetLibrary.css";

export interface AssetLibraryProps {
  /** Continues creating for a book. */
  onOpen(bookId: string): void;
  /** Continues editing an article. */
  onEditArticle(article: CreatorArticle): void;
}

/** Hits shown for a quote search. */
const QUOTE_HITS = 40;

export function AssetLibrary({ onOpen, onEditArticle }: AssetLibraryProps) {
  const [rev, setRev] = useState(0);
  const articles = useMemo(() => listArticles(), [rev]);
  const books = useMemo(() => allCachedAnalyses(), [rev]);
  const [viewing, setViewing] = useState<CreatorArticle | null>(null);
  const [toolsOpen, setToolsOpen] = useState(false);
  const [query, setQuery] = useState("");
  const hits = useMemo(() => (query.trim() ? searchCachedQuotes(query, QUOTE_HITS) : []), [query, rev]);
  const [ticked, setTicked] = useState<string[]>([]);
  const refresh = () => setRev((n) => n + 1);

  return (
    <div className="al-root" data-testid="asset-library">
      <section className="al-sec">
        <h3 className="al-head">
          我的文章{articles.length > 0 && <span className="al-count">已存 {articles.length} 篇</span>}
        </h3>
        {articles.length === 0 ? (
          <p className="al-empty">还没有保存的文章。回「创作工作台」把文案写好、点「生成文案」，成稿会自动沉淀到这里；之后随时回来继续编辑、配图或删除。</p>
        ) : (
          <div className="al-articles">
            {articles.map((a) => (
              <ArticleCard
                key={a.id}
                article={a}
                onView={() => setViewing(a)}
                onEdit={() => onEditArticle(a)}
                onDelete={() => {
                  deleteArticle(a.id);
                  refresh();
                }}
              />
            ))}
          </div>
        )}
      </section>
      {viewing && <ArticleViewer article={viewing} onClose={() => setViewing(null)} />}

      <section className="al-sec">
        <button type="button" className="al-tools-toggle" aria-expanded={toolsOpen} onClick={() => setToolsOpen(!toolsOpen)}>
          {toolsOpen ? "▾" : "▸"} 素材工具（跨书）
        </button>
        {toolsOpen && (
          <div className="al-tools">
            <p className="al-tip">书的五库素材在「创作工作台」展示；这里是跨书检索与拼书单的衍生能力。</p>
            <div className="al-search">
              <input className="al-input" value={query} placeholder="跨书搜金句：输入关键词，如「习惯」「焦虑」" onChange={(e) => setQuery(e.target.value)} />
              <button type="button" className="btn" onClick={() => setQuery("")}>
                清空
              </button>
            </div>
            {query.trim() !== "" &&
              (hits.length === 0 ? (
                <p className="al-empty">没搜到。只有拆过的书才能搜（在创作台拆一本即可沉淀）。</p>
              ) : (
                <>
                  <p className="al-count">命中 {hits.length} 句</p>
                  <ul className="al-hits" data-testid="al-hits">
                    {hits.map((h, i) => (
                      <li key={i} className="al-hit">
                        <span className={`cs-q-level lvl-${h.quote.score?.level ?? ""}`}>{h.quote.score?.level}</span>
                        <span className="al-hit-book">《{h.bookTitle}》</span>
                        <span className="al-hit-chapter">{h.quote.chapter}</span>
                        <span className="al-hit-text">「{h.quote.text}」</span>
                      </li>
                    ))}
                  </ul>
                </>
              ))}
          </div>
        )}
      </section>

      <section className="al-sec">
        <h3 className="al-head">
          已拆的书{books.length > 0 && <span className="al-count">已沉淀 {books.length} 本</span>}
        </h3>
        {books.length === 0 ? (
          <p className="al-empty">还没有沉淀资产。回「创作工作台」把一本书拆完，素材会自动存进这里。</p>
        ) : (
          <div className="al-books">
            {books.map((b) => (
              <BookRow
                key={b.bookId}
                analysis={b}
                ticked={ticked.includes(b.bookId)}
                onTick={() => setTicked((t) => (t.includes(b.bookId) ? t.filter((id) => id !== b.bookId) : [...t, b.bookId]))}
                onOpen={() => onOpen(b.bookId)}
                onRemove={() => {
                  removeBookAnalysis(b.bookId);
                  setTicked((t) => t.filter((id) => id !== b.bookId));
                  refresh();
                }}
              />
            ))}
          </div>
        )}
      </section>

      {books.length >= 2 && <Booklist ticked={ticked} />}
    </div>
  );
}
