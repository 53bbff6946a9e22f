// The screen that shows one open book: the page view between its bars and panels. The document, its
// layout, the painter, zoom and the window frame each live in a hook of their own beside this file.
import { Suspense, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { findFormat, isPagedDocument } from "../../formats";
import { layoutKey } from "../../formats";
import { repo, type BookMeta, type ReaderSettings } from "../../store";
import { createWebGLCurl, FlipView, type SelectionApi } from "../flip";
import { SpreadView } from "../spread";
import { StripView } from "../strip";
import { MarksPanel, NoteEditor, SelectionHandles, SelectionToolbar, useMarkAiTools, useReaderMarks, useTextSelection } from "../marks";
import { AnnotationImportArea, asAnnotationSource, useAnnotationImport } from "../annotations";
import { BookmarksPanel, readStripOffset, STRIP_PREFIX, stripScrollKey, useBookmarks, useReadingProgress, useReadingSessions, writeStripOffset } from "../progress";
import { useMobileWatch } from "../env/environment";
import { SearchPanel, useReaderSearch } from "../search";
import {
  AccountDrawer,
  ReaderChrome,
  ReaderLoupe,
  SettingsDrawer,
  ShortcutsHelp,
  asComicPages,
  drawerSections,
  layerRank,
  usePhoneGestures,
  useReaderKeys,
  useReaderLayers,
  type ChromeTab,
  type ReaderLoupeHandle,
} from "../controls";
import { useEscapeLayer } from "../../ui/keys";
import { TocPanel, tocOpenAtStart, useToc } from "../toc";
import { readerGeometry, spreadPage } from "./geometry";
import { effectiveTheme, layoutOptions } from "./theme";
import { ZOOM_IN, ZOOM_OUT } from "./zoom";
import { useStageSize } from "./useStageSize";
import { useToast } from "./useToast";
import { ReaderTopBar, titleLine } from "./ReaderTopBar";
import { ReaderBottomBar } from "./ReaderBottomBar";
import { ReaderError } from "./ReaderError";
import { AiCapsule, AiPill } from "./AiPill";
import { useAiBusyIndicator } from "./aiBusy";
import { EMPTY_FULL_TEXT, useStudyDock } from "./useStudyDock";
import { useAiSwitch } from "./useAiSwitch";
import { useComicDefaults } from "./useComicDefaults";
import { useReaderTestHook } from "./testHook";
import { useReaderDocument } from "./useReaderDocument";
import { useBookLayout } from "./useBookLayout";
import { usePageCache, usePagePainter } from "./usePagePainter";
import { usePageZoom } from "./usePageZoom";
import { useReaderChrome } from "./useReaderChrome";
import { usePdfTextMode } from "./usePdfTextMode";
import { useBookEncoding } from "./useBookEncoding";
import { ReaderOcrBadge } from "../../ocr";
import { StudyDock } from "../../ai/dock/lazyDock";
import "./reader.css";
import "../controls/controls.css";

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

type WindowShape = { innerWidth: number; landscape: boolean; dockBand: boolean };

function windowShape(): WindowShape {
  const w = typeof window !== "undefined" ? window.innerWidth : 1200;
  const h = typeof window !== "undefined" ? window.innerHeight : 800;
  return { innerWidth: w, landscape: w > h, dockBand: w >= 920 && w <= 1500 };
}

/** The window's shape now, or `shape` itself when unchanged: the reader is not drawn again for nothing. */
function shapeNow(shape: WindowShape): WindowShape {
  const now = windowShape();
  return now.innerWidth === shape.innerWidth && now.landscape === shape.landscape && now.dockBand === shape.dockBand ? shape : now;
}

const CHROME_CLOSED = { open: false, tab: null } as const;

export function ReaderView(props: ReaderViewProps) {
  const { settings, onSettings, onBack } = props;
  const [toast, showToast] = useToast();
  // a TXT or Markdown book opens again in the encoding chosen in the settings drawer
  const encoding = useBookEncoding(props.book);
  const book = encoding.book;
  const opened = useReaderDocument(book, showToast);
  const [page, setPage] = useState(0);
  const [mobile, setMobile] = useState(false);
  const [shape, setShape] = useState(windowShape);
  // the panels, drawers, shortcuts card and focus mode (the contents panel is independent of them)
  const closeTocRef = useRef(() => {});
  const layers = useReaderLayers(() => closeTocRef.current());
  const { panel } = layers;
  const focus = layers.focus.on;
  // phones: the chrome a tap shows, and selection mode (on from a long press until a tap drops it)
  const [chrome, setChrome] = useState<{ open: boolean; tab: ChromeTab | null }>(CHROME_CLOSED);
  const [phoneSelecting, setPhoneSelecting] = useState(false);
  const selectionApi = useRef<SelectionApi | null>(null);
  const loupeRef = useRef<ReaderLoupeHandle>(null);

  const stageRef = useRef<HTMLDivElement>(null);
  const topRef = useRef<HTMLElement>(null);
  const bottomRef = useRef<HTMLElement>(null);
  // the first layout waits for the opened book's page area, measured once its bars and contents are in place
  const { size: stage, measured } = useStageSize(stageRef, `${opened.openKey}|${opened.ready}`, opened.ready);
  const pageRef = useRef(page);
  pageRef.current = page;
  const settingsRef = useRef(settings);
  settingsRef.current = settings;

  // a new opening starts at the first page with no panel open (the state kept as it is where it is so already:
  // the first opening's reader is not drawn a second time for nothing)
  useEffect(() => {
    setPage(0);
    layers.reset();
    setChrome((c) => (c.open || c.tab !== null ? CHROME_CLOSED : c));
    setPhoneSelecting(false);
  }, [opened.openKey]); // eslint-disable-line react-hooks/exhaustive-deps

  // one watch of the window for the phone flag and the window's shape
  useMobileWatch((m) => {
    setMobile(m);
    setShape(shapeNow);
  });
  const signedIn = useAiSwitch();
  const [aiBusy, clearAiBusy] = useAiBusyIndicator();

  const theme = effectiveTheme(settings, focus);
  const pdf = book.format === "pdf";
  const opts = useMemo(() => layoutOptions(settings, theme.theme, pdf), [settings, theme.theme, pdf]);
  // everything in the options but the theme: a new key means a new layout
  const optsKey = layoutKey({ options: opts });

  const geoInput = { format: book.format, stage, settings, mobile, innerWidth: shape.innerWidth, landscape: shape.landscape };
  // PDF text mode: while it is on, the PDF's reflow is the document laid out and painted; the PDF stays
  // open underneath and comes back at the PDF page of the reflowed page shown.
  // the box the reflow is first laid out for: the page box of the view text mode will show
  const textGeo = readerGeometry({ ...geoInput, textMode: true });
  const text = usePdfTextMode({
    pdf: book.format === "pdf" ? opened.doc : null,
    ready: opened.ready,
    page,
    theme: settings.theme,
    box: textGeo.view === "spread" ? textGeo.spread : textGeo.single,
    spread: textGeo.view === "spread",
    options: opts,
    showToast,
    onSwitch: (d, p) => {
      opened.setPageCount(d.pageCount);
      setPage(p);
    },
  });
  const textMode = text.on;
  const rd = text.reflow ? { ...opened, doc: text.reflow } : opened;
  const { doc, ready, error, pageCount, layoutComplete, scanned } = rd;

  const paged = isPagedDocument(doc) ? doc : null;
  const geo = readerGeometry({
    ...geoInput,
    textMode,
    pageAspect: paged?.getPageAspect?.(page) ?? null,
    docAspect: paged?.getAspect() ?? null,
  });

  const spread = geo.view === "spread";
  // a spread always starts on an even page; the update reads the newest page, so a jump made before this
  // effect runs (a click right after landing on an odd page) is kept, not replaced by this render's page
  useEffect(() => {
    if (spread && page % 2 === 1) setPage((p) => (p % 2 === 1 ? p - 1 : p));
  }, [spread, page]);

  const strip = geo.view === "strip";
  const stripKey = stripScrollKey(book.id, findFormat(book.format)?.pageSettings === "comic" ? STRIP_PREFIX.comic : STRIP_PREFIX.pdf);
  // read once per opening of the strip
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const stripStart = useMemo(() => readStripOffset(stripKey), [stripKey, strip, opened.openKey]);
  const stripAspect = useMemo(() => {
    const d = paged as (typeof paged & { pageAspect?(page: number): number | undefined }) | null;
    return d?.pageAspect?.bind(d) ?? d?.getPageAspect?.bind(d);
  }, [paged]);

  const cache = usePageCache(doc);
  const applied = useBookLayout({
    bookId: book.id,
    format: book.format,
    rd,
    measured,
    box: spread ? geo.spread : geo.single,
    opts,
    optsKey,
    cache,
    theme: theme.theme,
    page,
    pageRef,
    setPage,
    shownPage: spread ? spreadPage : undefined,
  });
  const renderPage = usePagePainter({ rd, cache, opts, optsKey, theme: theme.theme, layoutKey: applied?.key, pageRef });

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
    pdfPageOf: text.reflow ? text.reflow.pdfPageOf.bind(text.reflow) : undefined,
    onRestore,
  });
  const { readingText } = useReadingSessions({ bookId: book.id, ready, chromeOpen: chrome.open });
  const goTo = useCallback((p: number) => setPage(Math.max(0, Math.min(Math.max(0, pageCount - 1), p))), [pageCount]);
  const bookmarks = useBookmarks({ book, doc, page, pageCount, onJump: goTo });
  // Pointer input selects text wherever the document can say what lies under a point; on phones only
  // after a long press.
  const canSelect = ready && !!doc && typeof doc.hitTest === "function" && !scanned;
  const selectionMode = canSelect && (!mobile || phoneSelecting);
  const marks = useReaderMarks({ book, doc, page, pageCount, selectionMode, onJump: goTo, showToast });
  const markTools = useMarkAiTools(doc?.meta.title || book.title, marks.marks);
  // a PDF's own annotations, read from the PDF itself (also while its text mode shows the reflow)
  const annotations = useAnnotationImport({
    pdf: book.format === "pdf" ? asAnnotationSource(opened.doc) : null,
    bookId: book.id,
    showToast,
    onWritten: marks.reread,
  });

  // ---- the AI study dock
  const dock = useStudyDock({ doc, ready, openKey: opened.openKey, initialAi: props.initialAi, initialTask: props.initialTask, showToast });
  const closeDock = useCallback(() => {
    dock.hide();
    clearAiBusy();
  }, [dock.hide, clearAiBusy]); // eslint-disable-line react-hooks/exhaustive-deps
  useEscapeLayer(dock.shown, closeDock, layerRank("dock"));
  // settings and account close the dock, forgetting its tab
  const toggleSettings = () => {
    layers.toggleSettings();
    closeDock();
  };
  const toggleAccount = () => {
    layers.toggleAccount();
    closeDock();
  };
  const onAiPill = () => {
    layers.closeSettings();
    layers.closeAccount();
    contents.close();
    if (dock.shown) {
      closeDock();
      showToast("已关闭 AI 面板");
    } else dock.show();
  };
  const askAi = async () => {
    const text = marks.selection?.text ?? "";
    marks.dropSelection();
    dock.setSeed(text);
    if (!(await dock.loadFull())) return;
    contents.close();
    layers.closeSettings();
    layers.closePanel();
    dock.show("qa");
  };
  const dockJump = (blockIdx: number) => {
    if (doc?.pageOfBlock) goTo(doc.pageOfBlock(blockIdx));
    else showToast("当前格式不支持按块跳转，请手动翻到对应章节");
  };

  // ---- search and contents
  const search = useReaderSearch({ doc, openKey: opened.openKey, open: panel === "search", pageCount, onJump: goTo, onClose: layers.closePanel });
  useEscapeLayer(panel === "search", () => search.close(true), layerRank("search"));
  const toc = doc?.toc ?? [];
  const contents = useToc(toc, opened.openKey, tocOpenAtStart(shape.innerWidth));
  closeTocRef.current = contents.close;
  const tocShown = contents.open && toc.length > 0;

  useComicDefaults({ ready, doc: opened.doc, book, settingsRef, onSettings, showToast });

  // A comic warms the decoder for the page it is about to show.
  useEffect(() => {
    if (ready && isPagedDocument(doc) && findFormat(book.format)?.pageSettings === "comic") doc.prefetch?.(page);
  }, [ready, doc, page, book.format]);

  const { zoom, toPageFit, fitPageKey, onDoubleClick } = usePageZoom({
    stageRef,
    settings,
    onSettings,
    showToast,
    pagedImages: findFormat(book.format)?.kind === "paged" && !textMode,
    ready,
    doc: paged,
    page,
    fittedWidth: Math.min(geo.box.w, geo.box.h * geo.aspect),
  });

  const bars = useReaderChrome(theme, topRef, bottomRef, error);

  usePhoneGestures({
    stageRef,
    mobile,
    selecting: phoneSelecting,
    setSelecting: setPhoneSelecting,
    blocked: tocShown || panel !== null || layers.settingsOpen || layers.accountOpen || (dock.shown && !dock.minimised),
    vertical: settings.flipDirection === "v",
    chromeOpen: chrome.open,
    setChromeOpen: (open) => setChrome({ open, tab: null }),
    turn: (step) => goTo(pageRef.current + step),
    dropSelection: marks.dropSelection,
    selection: selectionApi,
    loupe: loupeRef,
  });

  useReaderKeys((a) => {
    if (a === "focus") layers.focus.toggle();
    else if (a === "shortcuts") layers.toggleShortcuts();
    else if (a === "zoomIn") zoom(ZOOM_IN);
    else if (a === "zoomOut") zoom(ZOOM_OUT);
    else fitPageKey();
  });

  useReaderTestHook({
    doc,
    page,
    pageCount,
    applied: applied?.key ?? null,
    layoutComplete,
    box: applied ? { w: applied.w, h: applied.h } : null,
    opts,
    settings,
    onSettings,
    setPage: goTo,
    book,
  });

  if (error !== null) {
    return (
      <div className="reader reader--error" data-theme={theme.theme}>
        <ReaderError title={book.title} message={error} busy={opened.reimporting} onReimport={(f) => void opened.reimport(f)} onBack={onBack} />
        {toast && <div className="reader-toast">{toast}</div>}
      </div>
    );
  }

  const classes = ["reader"];
  if (focus) classes.push("focus");
  if (mobile) classes.push("rd-phone");
  if (shape.dockBand) classes.push("reader--dock3");
  if (panel === "bookmarks" || panel === "search" || panel === "marks") classes.push("pn-marks");
  if (tocShown) classes.push("pn-toc");
  if (dock.shown) classes.push(dock.minimised ? "dock-open dock-min" : "dock-open");
  if (settings.flipDirection === "v") classes.push("v-flip");
  const style = { "--reader-top-h": `${bars.top}px`, "--reader-bottom-h": `${bars.bottom}px` } as CSSProperties;
  const title = doc?.meta.title || book.title;
  const author = doc?.meta.author || book.author;
  const flipMode = ["curl", "slide", "fade"].includes(settings.flipMode) ? settings.flipMode : "curl";

  return (
    <div
      className={classes.join(" ")}
      data-theme={theme.theme}
      data-bg={theme.bg}
      data-paper={theme.dark ? "dark" : "light"}
      style={style}
      onMouseMove={focus ? (e) => layers.focus.pointerAt(e.clientY) : undefined}
      onMouseLeave={focus ? layers.focus.pointerLeft : undefined}
    >
      <div ref={topRef as React.RefObject<HTMLDivElement>} className={"rd-top-wrap" + (layers.focus.peek ? " peek" : "")}>
        <ReaderTopBar
          title={title}
          subtitle={titleLine(author, book.format, pageCount, textMode ? opened.doc?.pageCount : undefined, layoutComplete)}
          textMode={book.format === "pdf" ? text : undefined}
          scanBadge={book.format === "pdf" && opened.scanned ? <ReaderOcrBadge book={book} pages={opened.doc?.pageCount} /> : undefined}
          bookmarkCount={bookmarks.bookmarks.length}
          bookmarksOpen={panel === "bookmarks"}
          markCount={marks.marks.length}
          marksOpen={panel === "marks"}
          tocEmpty={toc.length === 0}
          tocOpen={tocShown}
          searchOpen={panel === "search"}
          onBack={onBack}
          onToggleToc={contents.toggle}
          onToggleSearch={() => layers.togglePanel("search")}
          onToggleBookmarks={() => layers.togglePanel("bookmarks")}
          onToggleMarks={() => layers.togglePanel("marks")}
          settingsOpen={layers.settingsOpen}
          onToggleSettings={toggleSettings}
          focusOn={focus}
          onToggleFocus={layers.focus.toggle}
          accountOpen={layers.accountOpen}
          onToggleAccount={toggleAccount}
          aiPill={<AiPill on={dock.shown} busy={aiBusy} onClick={onAiPill} />}
        />
      </div>
      <main className="rd-main">
        {tocShown && (
          <TocPanel
            toc={toc}
            meta={doc?.meta ?? null}
            page={page}
            pageCount={pageCount}
            spread={spread}
            collapsed={contents.collapsed}
            onFlip={contents.flip}
            onExpandAll={contents.expandAll}
            onCollapseAll={contents.collapseAll}
            onJump={goTo}
            onClose={contents.close}
          />
        )}
        <div ref={stageRef} className="reader-stage" data-scanned={scanned ? "1" : undefined} onDoubleClick={onDoubleClick}>
          {!ready || !applied ? (
            <div className="rd-opening">正在打开…</div>
          ) : strip ? (
            <StripView
              pageCount={pageCount}
              page={page}
              onPageChange={setPage}
              renderPage={renderPage}
              boxH={geo.box.h}
              aspect={geo.aspect}
              pageW={geo.stripWidth}
              theme={theme.theme}
              pageAspect={stripAspect}
              initialScrollTop={stripStart}
              onScrollSave={(top) => writeStripOffset(stripKey, top)}
            />
          ) : spread ? (
            <SpreadView
              mode={flipMode}
              pageCount={pageCount}
              page={page - (page % 2)}
              onPageChange={setPage}
              renderPage={renderPage}
              boxW={geo.box.w}
              boxH={geo.box.h}
              aspect={geo.aspect}
              pageSize={{ w: applied.w, h: applied.h }}
              theme={theme.theme}
              selectionMode={selectionMode}
              tapToSelect={false}
              rtl={geo.rtl}
              doc={doc}
              opts={opts}
              marks={marks.marks}
              onSelection={marks.onSelection}
              clearSelection={marks.clearSignal}
              highlight={search.highlight}
              useSelectionEngine={useTextSelection}
              createCurlRenderer={createWebGLCurl}
            />
          ) : (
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
              selectionMode={selectionMode}
              tapToSelect={false}
              tapToFlip={!mobile}
              dragEnabled={!mobile}
              rtl={geo.rtl}
              vertical={settings.flipDirection === "v"}
              doc={doc}
              opts={opts}
              marks={marks.marks}
              onSelection={marks.onSelection}
              onHandlesChange={marks.onHandlesChange}
              clearSelection={marks.clearSignal}
              highlight={search.highlight}
              useSelectionEngine={useTextSelection}
              selectionApiRef={selectionApi}
              createCurlRenderer={createWebGLCurl}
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
            onClose={layers.closePanel}
          />
        )}
        {panel === "marks" && (
          <MarksPanel
            marks={marks.marks}
            noteCount={marks.noteCount}
            readingText={readingText}
            pageNoteLabel={marks.pageNoteLabel}
            pdf={book.format === "pdf"}
            importArea={book.format === "pdf" ? <AnnotationImportArea state={annotations} /> : undefined}
            pageOf={marks.pageOf}
            onAddPageNote={marks.addPageNote}
            onJump={marks.jumpToMark}
            onEditNote={marks.openEditor}
            onRecolor={marks.recolor}
            onDelete={marks.deleteMark}
            onClose={layers.closePanel}
            signedIn={signedIn}
            onThemes={markTools.openThemes}
            onCard={markTools.openCard}
          />
        )}
        {panel === "search" && (
          <SearchPanel
            query={search.query}
            hits={search.hits}
            searching={search.searching}
            scanned={scanned}
            onQuery={search.setQuery}
            onJump={search.jump}
            onNext={search.jumpNext}
            onClose={() => search.close()}
          />
        )}
        {dock.shown && (
          <Suspense fallback={null}>
            <StudyDock
              tab={dock.tab}
              onTab={dock.setTab}
              title={title}
              full={dock.full ?? EMPTY_FULL_TEXT}
              bookId={book.id}
              seed={dock.seed}
              modelReady={signedIn}
              startMin={!!props.initialTask}
              onCollapsed={dock.setMinimised}
              fullLoading={dock.fullLoading}
              fullFailed={!dock.fullLoading && !dock.full}
              onJump={dockJump}
              onClose={closeDock}
            />
          </Suspense>
        )}
      </main>
      {aiBusy.busy && !dock.shown && <AiCapsule busy={aiBusy} onClick={() => dock.show()} />}
      <div ref={bottomRef as React.RefObject<HTMLDivElement>} className="rd-bottom-wrap">
        <ReaderBottomBar
          page={page}
          pageCount={pageCount}
          countFinal={layoutComplete}
          spread={spread}
          settings={settings}
          onPage={goTo}
          onZoomIn={() => zoom(ZOOM_IN)}
          onZoomOut={() => zoom(ZOOM_OUT)}
          onFitPage={toPageFit}
        />
      </div>
      {marks.selection && (
        <SelectionToolbar
          anchor={marks.selection.anchor}
          paletteOpen={marks.paletteOpen}
          onPalette={marks.setPaletteOpen}
          onCopy={marks.copySelection}
          onNote={() => marks.addHighlight("yellow", true)}
          onHighlight={(c) => marks.addHighlight(c)}
          onAi={() => void askAi()}
        />
      )}
      {marks.selection && <SelectionHandles handles={marks.handles} dragHandle={marks.dragHandle} />}
      {markTools.dialog}
      {marks.editor && (
        <NoteEditor
          quote={marks.editor.quote}
          text={marks.editor.text}
          onChange={marks.setEditorText}
          onSave={() => marks.editor && marks.saveNote(marks.editor.id, marks.editor.text)}
          onCancel={marks.closeEditor}
        />
      )}
      {layers.settingsOpen && (
        <SettingsDrawer
          settings={settings}
          onSettings={onSettings}
          sections={drawerSections(book.format, findFormat(book.format)?.pageSettings, textMode)}
          narrowHint={geo.view !== "spread"}
          encoding={encoding.encoding}
          onEncoding={encoding.choose}
          comicExport={
            findFormat(book.format)?.pageSettings === "comic"
              ? {
                  book: () => repo.listBooks().find((b) => b.id === book.id) ?? book,
                  comic: asComicPages(opened.doc),
                  page,
                  pageCount,
                  showToast,
                }
              : undefined
          }
          onClose={layers.closeSettings}
        />
      )}
      {layers.accountOpen && <AccountDrawer onClose={layers.closeAccount} />}
      <ShortcutsHelp open={layers.shortcuts} onClose={layers.closeShortcuts} />
      {mobile && (
        <ReaderChrome
          open={chrome.open}
          tab={chrome.tab}
          onTab={(tab) => setChrome((c) => ({ ...c, tab }))}
          onBack={onBack}
          onShelf={props.onBackToShelf ?? onBack}
          onSettings={() => {
            setChrome({ open: false, tab: null });
            toggleSettings();
          }}
          onToc={() => {
            setChrome({ open: false, tab: null });
            contents.toggle();
          }}
          onMarks={() => {
            setChrome({ open: false, tab: null });
            layers.openPanel("marks");
          }}
          markCount={marks.marks.length}
          settings={settings}
          onSettingsChange={onSettings}
          tocDisabled={toc.length === 0}
        />
      )}
      {mobile && <ReaderLoupe ref={loupeRef} />}
      {toast && <div className="reader-toast">{toast}</div>}
    </div>
  );
}
