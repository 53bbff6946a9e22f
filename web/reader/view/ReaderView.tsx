// The screen that shows one open book: it owns the loaded document, the current page, the page view and its
// geometry, and the bars and panels around the pages.
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { findFormat, isPagedDocument, openBookDocument, type BookDocument } from "../../formats";
import { getFileStore, isDesktopRuntime, isFilesystemPath } from "../../store/files";
import { repo, type BookMeta, type ReaderSettings } from "../../store";
import { logRenderFailure } from "../../host/errorlog";
import { FlipView, currentPixelRatio } from "../flip";
import { BookmarksPanel, useBookmarks, useReadingProgress, useReadingSessions } from "../progress";
import { useMobileWatch } from "../env/environment";
import { readerGeometry, type Box } from "./geometry";
import { openReaderBook, type OpenDeps } from "./openBook";
import { reimportBookFile } from "./reimport";
import { applyThemeMeta, effectiveTheme, layoutKeyOf, layoutOptions, resetThemeMeta } from "./theme";
import { doubleClickZoom, fitPage, ZOOM_IN, ZOOM_OUT, zoomBy } from "./zoom";
import { useStageSize } from "./useStageSize";
import { useToast } from "./useToast";
import { PageCache } from "./pageCache";
import { mark } from "../perfMarks";
import { ReaderTopBar, titleLine } from "./ReaderTopBar";
import { ReaderBottomBar } from "./ReaderBottomBar";
import { ReaderError } from "./ReaderError";
import { useAiSwitch } from "./useAiSwitch";
import { useComicDefaults } from "./useComicDefaults";
import { usePan } from "./usePan";
import { useZoomInput } from "./useZoomInput";
import { useReaderTestHook } from "./testHook";
import "./reader.css";

/** The study tool the AI dock opens with. */
export type StudyTask = "analysis" | "mind" | "knowledge" | "cards";

export interface ReaderViewProps {
  book: BookMeta;
  settings: ReaderSettings;
  onSettings(settings: ReaderSettings): void;
  onBack(): void;
  onBackToShelf?(): void;
  initialAi: boolean;
  initialTask?: StudyTask;
}

/** The box and options the shown pages were laid out with (applied after the layout is made). */
interface AppliedLayout extends Box {
  key: string;
}

const defaultOpenDeps = (): OpenDeps => ({
  read: async (ref) => {
    const bytes = await getFileStore().readBook(ref);
    mark("qm:file:read");
    return bytes;
  },
  openDocument: (format, bytes, encoding, basePath) => openBookDocument(format, bytes, encoding, basePath),
  isDesktop: isDesktopRuntime,
  isFilesystemPath,
  logRenderFailure,
  storage: typeof localStorage !== "undefined" ? localStorage : null,
  listBooks: () => repo.listBooks(),
  saveBooks: (list) => repo.saveBooks(list),
});

/** What a painted page depends on: page, box, pixel ratio, layout, theme and page count (the footer shows it). */
const paintKey = (p: number, w: number, h: number, dpr: number, optsKey: string, theme: string, count: number) =>
  [p, Math.round(w), Math.round(h), dpr, optsKey, theme, count].join("|");

/** A complete layout's page count goes to the shelf row, which shows reading progress with it. */
function storePageCount(bookId: string, count: number): void {
  if (count <= 0) return;
  const list = repo.listBooks();
  const row = list.find((b) => b.id === bookId);
  if (!row || row.pageCount === count) return;
  row.pageCount = count;
  repo.saveBooks(list);
}

function windowShape() {
  const w = typeof window !== "undefined" ? window.innerWidth : 1200;
  const h = typeof window !== "undefined" ? window.innerHeight : 800;
  return { innerWidth: w, landscape: w > h, dockBand: w >= 920 && w <= 1500 };
}

export function ReaderView(props: ReaderViewProps) {
  const { book, settings, onSettings, onBack } = props;
  const [doc, setDoc] = useState<BookDocument | null>(null);
  const [ready, setReady] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [page, setPage] = useState(0);
  const [pageCount, setPageCount] = useState(0);
  const [scanned, setScanned] = useState(false);
  const [layoutComplete, setLayoutComplete] = useState(false);
  const [applied, setApplied] = useState<AppliedLayout | null>(null);
  const appliedRef = useRef(applied);
  appliedRef.current = applied;
  const [reimports, setReimports] = useState(0);
  const [reimporting, setReimporting] = useState(false);
  const [panel, setPanel] = useState<"bookmarks" | null>(null);
  const [mobile, setMobile] = useState(false);
  const [shape, setShape] = useState(windowShape);
  const [aspectTick, setAspectTick] = useState(0);
  const [toast, showToast] = useToast();
  const textMode = false;
  const focus = false;

  const stageRef = useRef<HTMLDivElement>(null);
  const topRef = useRef<HTMLElement>(null);
  const bottomRef = useRef<HTMLElement>(null);
  const { size: stage, measured } = useStageSize(stageRef);
  const docRef = useRef<BookDocument | null>(null);
  docRef.current = doc;
  const pageRef = useRef(page);
  pageRef.current = page;
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const anchorRef = useRef<ReturnType<NonNullable<BookDocument["lineAtPage"]>>>(null);
  const cache = useMemo(() => new PageCache<HTMLCanvasElement>(), [doc]);
  const firstPaint = useRef(false);

  // one watch of the window for the phone flag and the window's shape
  useMobileWatch((m) => {
    setMobile(m);
    setShape(windowShape());
  });
  useAiSwitch();

  const theme = effectiveTheme(settings, focus);
  const opts = useMemo(() => layoutOptions(settings, theme.theme), [settings, theme.theme]);
  const optsKey = layoutKeyOf(opts);

  const paged = isPagedDocument(doc) ? doc : null;
  const geo = readerGeometry({
    format: book.format,
    textMode,
    stage,
    settings,
    mobile,
    innerWidth: shape.innerWidth,
    landscape: shape.landscape,
    pageAspect: paged?.getPageAspect?.(page) ?? null,
    docAspect: paged?.getAspect() ?? null,
  });

  // ---- opening
  useEffect(() => {
    let current = true;
    setReady(false);
    setError(null);
    setPage(0);
    setPageCount(0);
    setDoc(null);
    setApplied(null);
    setLayoutComplete(false);
    setPanel(null);
    firstPaint.current = false;
    let opened: BookDocument | null = null;
    void openReaderBook(book, defaultOpenDeps(), () => current).then((out) => {
      if (out.kind === "stale") return;
      if (out.kind === "error") {
        setError(out.message);
        return;
      }
      opened = out.doc;
      mark("qm:doc:loaded");
      setScanned(out.scanned);
      setDoc(out.doc);
      setPageCount(out.doc.pageCount);
      setLayoutComplete(!("partial" in out.doc));
      setReady(true);
    });
    return () => {
      current = false;
      opened?.destroy();
    };
    // The opening depends on these fields only; other changes of the record (a new page count) do not reopen.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [book.id, book.title, book.encoding, book.sourceRef, reimports]);

  // PDFs learn their page aspects late; every size follows once they are known.
  useEffect(() => {
    const aspectReady = isPagedDocument(doc) ? doc.aspectReady : undefined;
    if (!aspectReady) return;
    let live = true;
    void aspectReady.then(() => live && setAspectTick((n) => n + 1));
    return () => {
      live = false;
    };
  }, [doc]);

  // ---- layout: lay the book out for the box the page view paints, and keep the reader's place across it
  const layoutBox = geo.single;
  const probeGen = useRef(0);
  useEffect(() => {
    const d = doc;
    if (!ready || !d || !measured) return;
    const gen = ++probeGen.current;
    const box = { w: layoutBox.w, h: layoutBox.h };
    const key = `${Math.round(box.w)}x${Math.round(box.h)}|${optsKey}`;
    const anchor = anchorRef.current;
    const relayout = appliedRef.current !== null;
    const refresh = () => setPageCount(d.pageCount);
    const dpr = currentPixelRatio();
    const first = d.render(0, box.w, box.h, dpr, opts, () => {
      if (gen !== probeGen.current) return;
      refresh();
      setLayoutComplete(true);
      mark("qm:layout:complete");
      storePageCount(book.id, d.pageCount);
    });
    // the page view's first paint of page 0 is this one
    cache.put(paintKey(0, box.w, box.h, dpr, optsKey, theme.theme, d.pageCount), first);
    first
      .then(() => {
        if (gen !== probeGen.current) return;
        let p = pageRef.current;
        if (anchor && d.pageOfLine) {
          const q = d.pageOfLine(anchor);
          if (Number.isFinite(q) && q >= 0) p = q;
        }
        setPage(Math.max(0, Math.min(Math.max(0, d.pageCount - 1), p)));
        setApplied({ ...box, key });
        refresh();
        if (!d.partial) setLayoutComplete(true);
        if (relayout) requestAnimationFrame(() => mark("qm:resize:painted"));
      })
      .catch((err: unknown) => {
        if (gen !== probeGen.current) return;
        const message = err instanceof Error ? err.message : String(err);
        logRenderFailure(book.format, 0, message.slice(0, 80));
        setError(message);
      });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, doc, measured, layoutBox.w, layoutBox.h, optsKey, textMode, aspectTick]);

  // The anchor of the shown page in the shown layout: a relayout maps it to its new page.
  useEffect(() => {
    anchorRef.current = ready && applied && doc?.lineAtPage ? doc.lineAtPage(page) : null;
  }, [ready, applied, doc, page, pageCount]);

  // ---- painting
  const renderPage = useCallback(
    async (p: number, w: number, h: number) => {
      const d = docRef.current;
      if (!d) throw new Error("文档尚未就绪");
      const dpr = currentPixelRatio();
      const key = paintKey(p, w, h, dpr, optsKey, theme.theme, d.pageCount);
      const canvas = await cache.get(key, () => d.render(p, w, h, dpr, opts));
      setPageCount(d.pageCount);
      if (!firstPaint.current && p === pageRef.current) {
        firstPaint.current = true;
        requestAnimationFrame(() => mark("qm:firstpage:painted"));
      }
      return canvas;
    },
    // A new identity only for a new layout or theme, and once when the layout completes (the page's running
    // footer shows the page count): it makes the page views repaint.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [applied?.key, theme.theme, doc, cache, layoutComplete],
  );

  // ---- progress, sessions, bookmarks
  const onRestore = useCallback((p: number) => setPage(p), []);
  useReadingProgress({
    book,
    doc,
    ready: ready && applied !== null,
    page,
    pageCount,
    layoutComplete,
    partial: doc?.partial === true,
    textMode,
    onRestore,
  });
  useReadingSessions({ bookId: book.id, ready });
  const goTo = useCallback((p: number) => setPage(Math.max(0, Math.min(Math.max(0, pageCount - 1), p))), [pageCount]);
  const bookmarks = useBookmarks({ book, doc, page, pageCount, onJump: goTo });

  useComicDefaults({ ready, doc, book, settingsRef, onSettings, showToast });

  // A comic warms the decoder for the page it is about to show.
  useEffect(() => {
    if (ready && isPagedDocument(doc) && findFormat(book.format)?.pageSettings === "comic") doc.prefetch?.(page);
  }, [ready, doc, page, book.format]);

  // ---- zoom
  const zoom = useCallback((f: number) => onSettings(zoomBy(settingsRef.current, f)), [onSettings]);
  const toPageFit = useCallback(() => onSettings(fitPage(settingsRef.current)), [onSettings]);

  useZoomInput(stageRef, zoom, () => {
    toPageFit();
    showToast("适应页面");
  });

  const pagedImages = findFormat(book.format)?.kind === "paged" && !textMode;
  const onDoubleClick = (e: React.MouseEvent<HTMLDivElement>) => {
    if (!ready || !pagedImages) return;
    const el = stageRef.current;
    if (!el) return;
    const fx = (el.scrollLeft + e.nativeEvent.offsetX) / Math.max(1, el.scrollWidth);
    const fy = (el.scrollTop + e.nativeEvent.offsetY) / Math.max(1, el.scrollHeight);
    const natural = paged?.pageSize?.(page) ?? null;
    onSettings(doubleClickZoom(settings, natural, Math.min(geo.box.w, geo.box.h * geo.aspect)));
    requestAnimationFrame(() => {
      el.scrollLeft = fx * el.scrollWidth - el.clientWidth / 2;
      el.scrollTop = fy * el.scrollHeight - el.clientHeight / 2;
    });
  };
  usePan(stageRef, pagedImages && ready);

  // ---- window colours and bar heights
  useEffect(() => {
    applyThemeMeta(theme);
  }, [theme.theme, theme.dark]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => resetThemeMeta, []);
  const [bars, setBars] = useState({ top: 64, bottom: 40 });
  useEffect(() => {
    if (typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(() =>
      setBars({ top: topRef.current?.offsetHeight || 64, bottom: bottomRef.current?.offsetHeight || 40 }),
    );
    if (topRef.current) ro.observe(topRef.current);
    if (bottomRef.current) ro.observe(bottomRef.current);
    return () => ro.disconnect();
  }, [error]);

  useReaderTestHook({ doc, page, pageCount, applied: applied?.key ?? null, layoutComplete, settings, onSettings, setPage: goTo });

  const reimport = async (file: File) => {
    setReimporting(true);
    const out = await reimportBookFile(book, file, {
      ...defaultOpenDeps(),
      put: (ref, blob) => getFileStore().put(ref, blob),
    });
    setReimporting(false);
    if (out.ok) setReimports((n) => n + 1);
    else showToast(out.message);
  };

  if (error !== null) {
    return (
      <div className="reader reader--error" data-theme={theme.theme}>
        <ReaderError title={book.title} message={error} busy={reimporting} onReimport={(f) => void reimport(f)} onBack={onBack} />
        {toast && <div className="reader-toast">{toast}</div>}
      </div>
    );
  }

  const classes = ["reader"];
  if (focus) classes.push("focus");
  if (shape.dockBand) classes.push("reader--dock3");
  if (panel === "bookmarks") classes.push("pn-marks");
  if (settings.flipDirection === "v") classes.push("v-flip");
  const style = { "--reader-top-h": `${bars.top}px`, "--reader-bottom-h": `${bars.bottom}px` } as CSSProperties;
  const title = doc?.meta.title || book.title;
  const author = doc?.meta.author || book.author;
  const flipMode = ["curl", "slide", "fade"].includes(settings.flipMode) ? settings.flipMode : "curl";

  return (
    <div className={classes.join(" ")} data-theme={theme.theme} data-bg={theme.bg} data-paper={theme.dark ? "dark" : "light"} style={style}>
      <div ref={topRef as React.RefObject<HTMLDivElement>} className="rd-top-wrap">
        <ReaderTopBar
          title={title}
          subtitle={titleLine(author, book.format, pageCount)}
          bookmarkCount={bookmarks.bookmarks.length}
          bookmarksOpen={panel === "bookmarks"}
          onBack={onBack}
          onToggleBookmarks={() => setPanel((p) => (p === "bookmarks" ? null : "bookmarks"))}
        />
      </div>
      <main className="rd-main">
        <div ref={stageRef} className="reader-stage" data-scanned={scanned ? "1" : undefined} onDoubleClick={onDoubleClick}>
          {!ready || !applied ? (
            <div className="rd-opening">正在打开…</div>
          ) : (
            // Two-page spreads and continuous strips (`geo.view`) are views of their own; until they exist,
            // every book turns one page at a time.
            <FlipView
              mode={flipMode}
              pageCount={pageCount}
              page={page}
              onPageChange={setPage}
              renderPage={renderPage}
              boxW={geo.box.w}
              boxH={geo.box.h}
              aspect={geo.aspect}
              stage={{ w: applied.w, h: applied.h }}
              selectionMode={false}
              tapToSelect={false}
              tapToFlip={!mobile}
              dragEnabled={!mobile}
              rtl={geo.rtl}
              vertical={settings.flipDirection === "v"}
              doc={doc}
              opts={opts}
            />
          )}
        </div>
        {panel === "bookmarks" && (
          <BookmarksPanel
            bookmarks={bookmarks.bookmarks}
            page={page}
            pageOf={bookmarks.pageOf}
            onAdd={bookmarks.add}
            onJump={bookmarks.jump}
            onDelete={bookmarks.remove}
            onClose={() => setPanel(null)}
          />
        )}
      </main>
      <div ref={bottomRef as React.RefObject<HTMLDivElement>} className="rd-bottom-wrap">
        <ReaderBottomBar
          page={page}
          pageCount={pageCount}
          spread={false}
          settings={settings}
          onPage={goTo}
          onZoomIn={() => zoom(ZOOM_IN)}
          onZoomOut={() => zoom(ZOOM_OUT)}
          onFitPage={toPageFit}
        />
      </div>
      {toast && <div className="reader-toast">{toast}</div>}
    </div>
  );
}
