// The creator studio: one book of the shelf broken down into material and topics, then written into posts
// for the social platforms, checked, exported, illustrated and kept in the article library.
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { BookCover } from "../../library/covers/BookCover";
import { useEscapeLayer, ESCAPE_ROOT } from "../../ui/keys";
import { AssetLibrary } from "../library/AssetLibrary";
import { PublishCalendar } from "../publish";
import { ImageLightbox } from "../workspace";
import { BlogSection } from "./BlogSection";
import { CopySheet } from "./CopySheet";
import { ImageStore, STYLE_WORD, type ImageState } from "./images";
import { LivePanel } from "./LivePanel";
import { MaterialPanel } from "./MaterialPanel";
import type { MaterialEdits } from "./materials";
import { STUDIO_MSG } from "./messages";
import type { StudioServices } from "./services";
import { currentBook, isBusy, shownCopy, type StudioView } from "./state";
import { TextIssuePanel } from "./TextIssuePanel";
import { TopicPoolPanel } from "./TopicPoolPanel";
import { useStudio } from "./useStudio";
import "./studio.css";

export interface CreatorStudioProps {
  bookId?: string;
  onClose?: () => void;
  onReport?: (message: string, percent: number) => void;
  hideTabs?: boolean;
  view?: StudioView;
  /** Tests and hosts with their own services; the page's own otherwise. */
  services?: StudioServices;
  [more: string]: unknown;
}

function startLabel(phase: string, hasTask: boolean): string {
  if (phase === "digesting") return STUDIO_MSG.startDigesting;
  if (phase === "idle") return hasTask ? STUDIO_MSG.startResume : STUDIO_MSG.startNew;
  return STUDIO_MSG.startAgain;
}

export function CreatorStudio({ bookId, onClose, onReport, hideTabs, view, services }: CreatorStudioProps) {
  const [ctrl, st] = useStudio(bookId, onReport, services);
  const images = useMemo(() => new ImageStore(), []);
  useEffect(() => () => images.dispose(), [images]);
  const [tab, setTab] = useState<StudioView>("studio");
  const [counts, setCounts] = useState({ planned: 0, articles: 0 });
  const [materialEdits, setMaterialEdits] = useState<MaterialEdits>({});
  const [lightbox, setLightbox] = useState<{ index: number; digest: boolean } | null>(null);
  const imageState = useSyncExternalStore(images.subscribe, images.get, images.get);
  useEscapeLayer(!!onClose, () => onClose?.(), ESCAPE_ROOT + 1);

  const shownView: StudioView = view ?? (hideTabs ? "studio" : tab);
  useEffect(() => {
    setCounts({ planned: ctrl.s.plannedCount(), articles: ctrl.s.articleCount() });
  }, [ctrl, shownView]);

  const book = currentBook(st);
  const busy = isBusy(st);
  const working = st.phase === "review" || st.phase === "copying" || st.phase === "done";
  const shown = shownCopy(st, ctrl.s.withBrandTag);
  const assets = st.analysis?.assets;
  const classes = ["cs-root"];
  if (hideTabs) classes.push("cs-ws");
  if (hideTabs && shownView !== "studio") classes.push("cs-solo-pane");

  const tabs = !hideTabs && (
    <nav className="cs-tabs" role="tablist">
      {(
        [
          ["studio", STUDIO_MSG.tabStudio, 0, ""],
          ["calendar", STUDIO_MSG.tabCalendar, counts.planned, ""],
          ["assets", STUDIO_MSG.tabAssets, counts.articles, " grey"],
        ] as const
      ).map(([id, label, n, tone]) => (
        <button type="button" role="tab" key={id} aria-selected={shownView === id} className={shownView === id ? "on" : ""} onClick={() => setTab(id)}>
          {label}
          {n > 0 && <span className={`cs-badge${tone}`}>{n}</span>}
        </button>
      ))}
    </nav>
  );

  const calendarPreset = {
    platform: st.platform,
    title: shown?.title || book?.title || STUDIO_MSG.untitled,
    bookTitle: book?.title ?? "",
    topicType: st.copyTopics[st.platform]?.[st.index] ?? "",
    hasImages: images.hasImage(),
  };

  if (shownView !== "studio")
    return (
      <div className={classes.join(" ")} data-testid="creator-studio">
        {tabs}
        {shownView === "calendar" ? (
          <PublishCalendar preset={calendarPreset} defaultTopicType={calendarPreset.topicType} />
        ) : (
          <AssetLibrary
            onOpen={(id) => {
              setTab("studio");
              ctrl.selectBook(id);
            }}
            onEditArticle={(article) => {
              setTab("studio");
              ctrl.loadArticle(article);
            }}
          />
        )}
      </div>
    );

  return (
    <div className={classes.join(" ")} data-testid="creator-studio">
      {tabs}
      <section className="cs-pick" data-testid="cs-pick">
        {st.books.length === 0 ? (
          <div className="cs-hint">{STUDIO_MSG.emptyShelf}</div>
        ) : (
          <div className="cs-shelf">
            {st.books.map((b) => (
              <button type="button" key={b.id} className={`cs-book${b.id === st.bookId ? " on" : ""}`} title={b.title} onClick={() => ctrl.selectBook(b.id)}>
                <BookCover book={b} variant="grid" />
                <span>{b.title}</span>
              </button>
            ))}
          </div>
        )}
        <button type="button" className="cs-btn primary" data-testid="cs-start" disabled={busy || !book} onClick={() => void ctrl.runDigest(st.phase !== "idle" && !!assets)}>
          {startLabel(st.phase, st.hasTask)}
        </button>
      </section>
      {st.note && !(st.phase === "digesting" && st.live.length) && (
        <div className="cs-progress" data-testid="cs-progress">
          {st.note}
        </div>
      )}
      {st.error && !st.textIssue && (
        <div className="cs-error" data-testid="cs-error" role="alert">
          {st.error}
        </div>
      )}
      {st.textIssue && book && <TextIssuePanel issue={st.textIssue} book={book} onContinue={() => ctrl.continueAfterOcr()} />}
      {st.phase === "digesting" && st.live.length > 0 && <LivePanel live={st.live} elapsed={st.elapsed} />}
      {working && assets && (
        <MaterialPanel
          assets={assets}
          busy={busy}
          edits={materialEdits}
          onEdits={setMaterialEdits}
          onRebuild={() => void ctrl.runDigest(true)}
          onNote={(note) => ctrl.set({ note, error: "" })}
          onError={(error) => ctrl.set({ error })}
        />
      )}
      {working && <BlogSection ctrl={ctrl} st={st} />}
      {working && st.analysis?.pool && <TopicPoolPanel ctrl={ctrl} st={st} />}
      {shown ? (
        <CopySheet ctrl={ctrl} st={st} shown={shown} images={images} onOpenImage={(index, digest) => setLightbox({ index, digest })} />
      ) : (
        working && (
          <div className="cs-paper-empty" data-testid="cs-paper-empty">
            <b>{STUDIO_MSG.paperTitle}</b>
            <span>{STUDIO_MSG.paperHint}</span>
          </div>
        )
      )}
      {lightbox && <StudioLightbox open={lightbox} images={imageState} onMove={setLightbox} onClose={() => setLightbox(null)} />}
    </div>
  );
}

function StudioLightbox({ open, images, onMove, onClose }: { open: { index: number; digest: boolean }; images: ImageState; onMove(next: { index: number; digest: boolean }): void; onClose(): void }) {
  if (open.digest) return images.preview ? <ImageLightbox src={images.preview.url} alt="文摘模式" onClose={onClose} /> : null;
  const shown = images.images[open.index];
  if (!shown) return null;
  const total = images.images.length;
  return (
    <ImageLightbox
      src={shown.url}
      alt={`${STYLE_WORD}配图${open.index + 1}`}
      index={open.index}
      total={total}
      onClose={onClose}
      onPrev={open.index > 0 ? () => onMove({ index: open.index - 1, digest: false }) : undefined}
      onNext={open.index < total - 1 ? () => onMove({ index: open.index + 1, digest: false }) : undefined}
    />
  );
}
