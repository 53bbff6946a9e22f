// The quick studio "一本书 → 小红书图文": one book through the cloud breakdown, the quote pick, a series of
// 小红书 copies and a rendered first image. The breakdown task is kept per book, so closing the studio
// mid-way and starting again later picks the same cloud task up.
import { useEffect, useMemo, useRef, useState } from "react";
import { downloadFile } from "../../host/save";
import { CARD_FONT_CHOICES, CARD_LAYOUT_CHOICES, CARD_RATIO_CHOICES, CARD_THEME_CHOICES, Choice, renderQuoteCard, renderQuotesLongImage } from "../../notes/share";
import { useEscapeLayer } from "../../ui/keys";
import type { PoolQuote } from "../assets/types";
import { saveDraft } from "../drafts";
import { ImageLightbox } from "../workspace/ImageLightbox";
import { LIVE_MARK, liveDone, liveRefresher, LiveTail, type LiveChapter } from "../live";
import type { QuickCopy, SeriesPlan } from "./quickKit";
import { pageQuickDeps } from "./quickDeps";
import { QuickStop, runQuickStudio, type QuickDeps } from "./quickRun";
import { QUICK_STEPS, clock, isRunning, stepState, type QuickPhase } from "./quickSteps";
import { BookPicker, useBookChoice } from "./BookPicker";
import "../../notes/share/share.css";
import "./tools.css";
import "./quick.css";

export interface QuickXhsStudioProps {
  bookId?: string;
  onClose(): void;
  onDone?(copy: QuickCopy, quotes: PoolQuote[]): void;
  /** The book text loader, the cloud calls, the stored task ids and the copy tools; the page's own by default. */
  deps?: QuickDeps;
}

interface CardSettings {
  layout: string;
  ratio: string;
  theme: string;
  font: string;
  brand: string;
}

const DEFAULT_CARD: CardSettings = { layout: "classic", ratio: "3:4", theme: "ink", font: "serif", brand: "" };

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** The quote a first image shows: the first picked quote the copy uses, else the first picked, else the copy's title. */
export function cardQuote(copy: QuickCopy, quotes: PoolQuote[]): string {
  return quotes.find((q) => copy.quotes.includes(q.text))?.text ?? quotes[0]?.text ?? copy.title;
}

/** The draft text of a copy: title, body and the tags as "#tag". */
export const draftText = (copy: QuickCopy) => [copy.title, "", copy.body, "", copy.tags.map((t) => "#" + t).join(" ")].join("\n");

export function QuickXhsStudio({ bookId, onClose, onDone, deps = pageQuickDeps }: QuickXhsStudioProps) {
  const { books, chosen, setChosen } = useBookChoice(bookId);
  const [phase, setPhase] = useState<QuickPhase>("idle");
  const [progress, setProgress] = useState("");
  const [error, setError] = useState("");
  const [live, setLive] = useState<LiveChapter[]>([]);
  const [quotes, setQuotes] = useState<PoolQuote[]>([]);
  const [category, setCategory] = useState("general");
  const [plans, setPlans] = useState<SeriesPlan[]>([]);
  const [copies, setCopies] = useState<QuickCopy[]>([]);
  const [shown, setShown] = useState(0);
  const [card, setCard] = useState<CardSettings>(DEFAULT_CARD);
  const [preview, setPreview] = useState("");
  const [busy, setBusy] = useState<"" | "png" | "long">("");
  const [note, setNote] = useState("");
  const [big, setBig] = useState(false);
  const [zoom, setZoom] = useState(false);
  const [digestAt, setDigestAt] = useState(0);
  const [, tick] = useState(0);
  const [stored, setStored] = useState(() => !!(chosen && deps.tasks.get(chosen)));
  const alive = useRef(true);
  const latest = useRef({ copy: undefined as QuickCopy | undefined, quotes, card, title: "" });

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  useEffect(() => setStored(!!(chosen && deps.tasks.get(chosen))), [chosen, deps]);
  useEscapeLayer(true, onClose);

  const book = books.find((b) => b.id === chosen);
  const copy = copies[shown];
  latest.current = { copy, quotes, card, title: book?.title ?? "" };
  const running = isRunning(phase);

  // the elapsed clock while the breakdown runs
  useEffect(() => {
    if (phase !== "digesting") return;
    const t = setInterval(() => tick((n) => n + 1), 1000);
    return () => clearInterval(t);
  }, [phase]);

  // the live chapters are shown at most every 220 ms
  const [liveShown] = useState(() => liveRefresher((list) => alive.current && setLive(list)));
  useEffect(() => () => liveShown.cancel(), [liveShown]);

  const previewUrl = useRef("");
  const setPreviewBlob = (blob: Blob | null) => {
    if (previewUrl.current) URL.revokeObjectURL(previewUrl.current);
    previewUrl.current = blob ? URL.createObjectURL(blob) : "";
    setPreview(previewUrl.current);
  };
  useEffect(() => () => void (previewUrl.current && URL.revokeObjectURL(previewUrl.current)), []);

  const renderCard = async (): Promise<Blob | null> => {
    const { copy: c, quotes: q, card: s, title } = latest.current;
    if (!c) return null;
    return renderQuoteCard({ quote: cardQuote(c, q), book: title, note: c.title }, { theme: s.theme, layout: s.layout, ratio: s.ratio, brand: s.brand.trim() || undefined, font: s.font });
  };
  const renderPreview = async () => {
    try {
      const blob = await renderCard();
      if (alive.current) setPreviewBlob(blob);
    } catch (e) {
      if (alive.current) setNote("出图失败：" + message(e));
    }
  };

  // once done, the preview follows the shown copy, the quotes and the card settings
  useEffect(() => {
    if (phase === "done") void renderPreview();
  }, [phase, copy, quotes, card]); // eslint-disable-line react-hooks/exhaustive-deps

  const start = () => {
    if (!book || running) return;
    setError("");
    setNote("");
    setShown(0);
    setPreviewBlob(null);
    setDigestAt(deps.now());
    const sink = {
      phase: (p: QuickPhase) => alive.current && setPhase(p),
      progress: (t: string) => alive.current && setProgress(t),
      live: liveShown.queue,
      quotes: (q: PoolQuote[]) => alive.current && setQuotes(q),
      category: (c: string) => alive.current && setCategory(c),
      plans: (p: SeriesPlan[]) => alive.current && setPlans(p),
      copies: (c: QuickCopy[]) => {
        if (!alive.current) return;
        latest.current.copy = c[c.length - 1];
        setCopies(c);
        setShown(Math.max(0, c.length - 1));
      },
      render: renderPreview,
    };
    void runQuickStudio({ book: { id: book.id, title: book.title }, alive: () => alive.current }, deps, sink)
      .catch((e) => {
        if (!alive.current) return;
        setError(e instanceof QuickStop ? e.message : message(e));
        setPhase("idle");
      })
      .finally(() => alive.current && setStored(!!deps.tasks.get(book.id)));
  };

  const downloadPng = async () => {
    setBusy("png");
    try {
      const blob = await renderCard();
      if (blob) await downloadFile("quillmar-xhs-" + new Date(deps.now()).toISOString().slice(0, 10) + ".png", blob, "image/png");
    } catch (e) {
      setNote("导出失败：" + message(e));
    } finally {
      if (alive.current) setBusy("");
    }
  };
  const longPng = async () => {
    setBusy("long");
    try {
      const title = book?.title ?? "";
      const r = await renderQuotesLongImage(
        quotes.map((q) => ({ quote: q.text, book: title })),
        { theme: card.theme, brand: card.brand.trim() || undefined, font: card.font },
      );
      await downloadFile("quillmar-xhs-long-" + r.count + ".png", r.blob, "image/png");
    } catch (e) {
      setNote("长图导出失败：" + message(e));
    } finally {
      if (alive.current) setBusy("");
    }
  };
  const toDrafts = () => {
    if (!copy) return;
    saveDraft({
      platform: "xiaohongshu",
      title: copy.title || book?.title || "未命名草稿",
      bookId: book?.id ?? "",
      bookTitle: book?.title ?? "",
      text: draftText(copy),
    });
    setProgress("已存入草稿箱（设置 → 发布草稿箱）");
  };

  const series = plans.length > 0;
  const categoryLabel = useMemo(() => deps.kit.categoryLabel(category), [deps, category]);
  const doneChapters = liveDone(live);

  return (
    <div className="ct-mask" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <section className={"ct-panel xs-panel" + (big ? " big" : "")} role="dialog" aria-modal="true" aria-label="一本书生成小红书图文">
        <header className="ct-head xs-head">
          <h2>一本书 → 小红书图文</h2>
          <button type="button" className="xs-size" data-testid="xs-big" title={big ? "还原成侧边面板" : "放大到大屏"} onClick={() => setBig(!big)}>
            {big ? "⤡ 还原" : "⤢ 放大"}
          </button>
          <button type="button" className="icon-btn" title={running ? "关闭面板（拆解在云端继续，回来可接着看）" : "关闭"} onClick={onClose}>
            ×
          </button>
        </header>
        <div className="ct-body">
          <ol className="xs-steps">
            {QUICK_STEPS.map((s, i) => {
              const state = stepState(i + 1, phase);
              return (
                <li key={s} className={"xs-step " + state}>
                  <span className="xs-step-no">{state === "done" ? "✓" : i + 1}</span>
                  {s}
                </li>
              );
            })}
          </ol>
          <BookPicker books={books} chosen={chosen} onChoose={setChosen} disabled={running} />
          {phase === "idle" && (
            <button type="button" className="xs-start" data-testid="xs-start" disabled={!book} onClick={start}>
              {stored ? "继续拆解" : "开始生成"}
            </button>
          )}
          <p className="xs-progress" data-testid="xs-progress" role="status">
            {progress}
          </p>
          <p className="xs-error" data-testid="xs-error" role="alert">
            {error}
          </p>
          {phase === "digesting" && live.length > 0 && (
            <div className="xs-live" data-testid="xs-live">
              <div className="xs-live-head">
                <b>
                  {doneChapters} / {live.length} 章
                </b>
                <span>{"已用 " + clock(deps.now() - digestAt) + " · 结果随拆随出，可随时关掉面板"}</span>
              </div>
              <div className="xs-bar">
                <i style={{ width: `${(doneChapters / live.length) * 100}%` }} />
              </div>
              <ul className="xs-chapters">
                {live.map((c) => (
                  <LiveRow key={c.idx} chapter={c} />
                ))}
              </ul>
            </div>
          )}
          {quotes.length > 0 && (
            <section className="xs-section">
              <h3>{"金句候选（" + quotes.length + "）"}</h3>
              <ul className="xs-quotes">
                {quotes.map((q) => (
                  <li key={q.text}>
                    <span className={"xs-mark" + (q.verbatim ? " verbatim" : "")}>{q.verbatim ? "原句" : "转述"}</span>
                    <span className="xs-quote">{q.text}</span>
                    <span className="xs-chapter">{q.chapter}</span>
                  </li>
                ))}
              </ul>
            </section>
          )}
          {copy && (
            <section className="xs-section">
              <h3>
                小红书文案
                {series && "（" + plans.length + " 条系列 · " + categoryLabel + "）"}
              </h3>
              {series && (
                <div className="xs-topics" data-testid="xs-topics" role="tablist">
                  {plans.map((p, i) => (
                    <button key={i} type="button" role="tab" aria-selected={i === shown} className={i === shown ? "on" : ""} disabled={!copies[i]} onClick={() => setShown(i)}>
                      <b>{i + 1}</b> {p.angle} · {copies[i]?.title || p.title}
                    </button>
                  ))}
                </div>
              )}
              <div className="xs-copy">
                <h4>{copy.title}</h4>
                <p className="xs-copy-body">{copy.body}</p>
                <p className="xs-tags">{copy.tags.map((t) => "#" + t).join(" ")}</p>
              </div>
            </section>
          )}
          {copy && (
            <section className="xs-section">
              <h3>排版出图</h3>
              <div className="qc-row">
                <Choice choices={CARD_LAYOUT_CHOICES} value={card.layout} onChange={(layout) => setCard({ ...card, layout })} />
                <Choice choices={CARD_RATIO_CHOICES} value={card.ratio} onChange={(ratio) => setCard({ ...card, ratio })} />
              </div>
              <div className="qc-row">
                <span className="qc-label">配色</span>
                {CARD_THEME_CHOICES.map((t) => (
                  <button key={t.key} type="button" className={`qc-swatch${card.theme === t.key ? " on" : ""}`} title={t.label} aria-label={t.label} style={{ background: t.swatch }} onClick={() => setCard({ ...card, theme: t.key })}>
                    <span>{t.label}</span>
                  </button>
                ))}
              </div>
              <div className="qc-row">
                <span className="qc-label">字体</span>
                <Choice choices={CARD_FONT_CHOICES} value={card.font} onChange={(font) => setCard({ ...card, font })} />
                <input className="qc-brand" value={card.brand} placeholder="署名（可选）" onChange={(e) => setCard({ ...card, brand: e.target.value })} />
              </div>
              {preview && <img className="xs-preview" src={preview} alt="首图预览" onClick={() => setZoom(true)} />}
              {zoom && preview && <ImageLightbox src={preview} alt="首图预览" onClose={() => setZoom(false)} />}
              <div className="xs-actions">
                <button type="button" disabled={busy !== ""} onClick={() => void downloadPng()}>
                  {busy === "png" ? "生成中…" : "下载首图 PNG"}
                </button>
                <button type="button" disabled={busy !== "" || quotes.length === 0} onClick={() => void longPng()}>
                  {busy === "long" ? "生成中…" : "长图 PNG"}
                </button>
                <button type="button" onClick={toDrafts}>
                  存入草稿箱
                </button>
                {onDone && (
                  <button type="button" className="primary" onClick={() => onDone(copy, quotes)}>
                    继续精修（去编辑）
                  </button>
                )}
              </div>
              <p className="xs-note" role="status">
                {note}
              </p>
            </section>
          )}
        </div>
      </section>
    </div>
  );
}

function LiveRow({ chapter }: { chapter: LiveChapter }) {
  const running = chapter.status === "running" && chapter.text.length > 0;
  return (
    <li className={"xs-ch " + chapter.status}>
      <span className="xs-ch-mark">{LIVE_MARK[chapter.status]}</span>
      <span className="xs-ch-title">{chapter.title}</span>
      <span className="xs-ch-size">{chapter.status === "running" ? "拆解中…" : chapter.text.length + " 字"}</span>
      {running && <LiveTail className="xs-ch-text" text={chapter.text} />}
    </li>
  );
}
