// The application root: the five views, the reader switch and the overlays.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { installCrashHooks } from "../../host/errorlog";
import { ESCAPE_ROOT, useEscapeLayer } from "../../ui/keys";
import { APP_BUILD, APP_VERSION } from "../version";
import { emptySearchTexts, SEARCH_PLACEHOLDERS, type StudyTask, type View } from "../views";
import type { BookMeta } from "../../store/records";
import { TopBar } from "../nav/TopBar";
import { MobileTabBar } from "../nav/MobileTabBar";
import { DeconstructView } from "../nav/DeconstructView";
import { InstallGuide } from "../nav/InstallGuide";
import { WeChatGuide } from "../nav/WeChatGuide";
import { FeedbackDialog, setAppVersion } from "../feedback";
import { Onboarding } from "../onboarding";
import { ReaderErrorBoundary } from "./ReaderErrorBoundary";
import { readerComponent } from "./readerSlot";
import { startReadingBook, warmReader } from "../../reader";
import { mark } from "../../reader/perfMarks";
import { warmFormats, whenIdle } from "../../formats";
import { resolveOpenTarget } from "./openBook";
import { loadBooks } from "./library";
import { packageOps } from "./packageOps";
import { Bookshelf, fillMissingCovers, importBookBlob, isNetCoverEnabled, openImportDialog, setNetCoverEnabled } from "../../library";
import { BookstoreView, CrossBookView, defaultStoreServices, LearningReportView, PlazaView, StatsView } from "../../discover";
import { ExportDialog } from "../../notes";
import { pickEmphasis } from "../../creator/digest/pickEmphasis";
import { CreatorToolsPanel, QuickXhsStudio } from "../../creator/tools";
import { CreatorWorkspace } from "../../creator/workspace/CreatorWorkspace";
import { openCreatorWorkspace } from "../../creator/workspace/state";
import { BatchAnalysisPanel } from "../../ai/panels/batch";
import { OcrToast } from "../../ocr";
import { repo, type ReaderSettings } from "../../store";
import { warmBookFiles } from "../../store/files";
import { AccountPanel, installSyncEngine, queueSyncChange } from "../../sync";
import { checkForUpdate, isUpdateCheckDue, setRunningVersion } from "../../host/update";
import { startUpdate, UpdateToasts, useUpdateState } from "../../ui/update";

// The settings page loads on its first opening and stays mounted after it.
const SettingsPage = lazy(() => import("../settings/SettingsPage").then((m) => ({ default: m.SettingsPage })));

interface OpenState {
  book: BookMeta;
  ai: boolean;
  task?: StudyTask;
}

export interface ExportRequest {
  bookId?: string;
  tab?: string;
  platform?: string;
}

/** The `panel` query value of the page address, read once at mount. */
function startupPanel(): string | null {
  try {
    return new URLSearchParams(window.location.search).get("panel");
  } catch {
    return null;
  }
}

/** Start-up settles before slow format engines are warmed, ms. */
const WARM_FORMATS_AFTER_MS = 1500;
/** The first shelf is painted before the reader is warmed, ms. */
const WARM_READER_AFTER_MS = 300;

/** Runs `run` on the first idle moment at least `ms` from now; returns what cancels it. */
function idleAfter(ms: number, run: () => void): () => void {
  let cancelIdle = () => {};
  const timer = setTimeout(() => (cancelIdle = whenIdle(run)), ms);
  return () => {
    clearTimeout(timer);
    cancelIdle();
  };
}

export function App() {
  const [view, setView] = useState<View>("shelf");
  const [search, setSearch] = useState(emptySearchTexts);
  const [searchSeq, setSearchSeq] = useState(0);
  const [books, setBooks] = useState<BookMeta[]>(loadBooks);
  const [open, setOpen] = useState<OpenState | null>(null);
  const [importing, setImporting] = useState(false);
  const [netCover, setNetCover] = useState(isNetCoverEnabled);
  // Overlay requests. Each overlay renders after the view box, in this order: OCR toast, export dialog,
  // batch analysis, creator tools, quick studio, account drawer, learning report / cross-book view, phone
  // tab bar, install guide, settings page, onboarding, creator workspace, WeChat banner, feedback, update toasts.
  const [exportRequest, setExportRequest] = useState<ExportRequest | null>(null);
  const [creatorToolsOpen, setCreatorToolsOpen] = useState(false);
  const [quickOpen, setQuickOpen] = useState(false);
  const [batchOpen, setBatchOpen] = useState(false);
  const [accountOpen, setAccountOpen] = useState(false);
  const [report, setReport] = useState<"report" | "cross" | null>(null);
  const [panel] = useState(startupPanel);
  const [settingsOpen, setSettingsOpen] = useState(panel === "settings" || panel === "account");
  const settingsPage = panel === "account" ? "account" : undefined;
  const settingsSeen = useRef(false);
  if (settingsOpen) settingsSeen.current = true;
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  const [settings, setSettings] = useState<ReaderSettings>(() => repo.getSettings());
  const mounted = useRef(true);

  const reload = useCallback(() => setBooks(loadBooks()), []);
  const titles = useMemo(() => new Map(books.map((b) => [b.id, b.title])), [books]);

  // Version and crash hooks; the remover is the clean-up.
  useEffect(() => {
    setAppVersion(APP_VERSION);
    return installCrashHooks(APP_VERSION);
  }, []);

  // The running version for the update check, and the day's check at start.
  const update = useUpdateState();
  useEffect(() => {
    setRunningVersion(APP_VERSION);
    if (isUpdateCheckDue()) checkForUpdate();
  }, []);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Records that change underneath the shell (an account switch, a sync pull) reload the book list.
  useEffect(() => {
    repo.setDataChangedListener(reload);
    return () => repo.setDataChangedListener(null);
  }, [reload]);

  // Sync: every repository change is queued and the automatic run scheduled; one run at start.
  useEffect(() => {
    const engine = installSyncEngine();
    repo.setRepoChangeHook((kind, id, record) => {
      queueSyncChange(kind, id, record);
      engine.scheduleAuto();
    });
    void engine.sync();
    return () => repo.setRepoChangeHook(null);
  }, []);

  // A book opened before the shelf was idle pays the costs below itself: a warm-up would only compete with it.
  const bookOpen = useRef(false);
  bookOpen.current = open !== null;

  // The engines of the shelf's formats that are slow to start (pdf.js and its worker) start while the shelf
  // is idle after start-up, and run through a sample, so the first book opened does not wait for them.
  useEffect(
    () =>
      idleAfter(WARM_FORMATS_AFTER_MS, () => {
        const idle = !bookOpen.current;
        void warmFormats(loadBooks().map((b) => b.format), idle ? () => !bookOpen.current : undefined).then(() => idle && mark("qm:formats:warm"));
      }),
    [],
  );

  // The reader's font and layout code are warmed on the first idle moment after start-up, and the page's
  // book-file database opened, so the first book opened does not wait for them between the click and its
  // first page.
  useEffect(
    () =>
      idleAfter(WARM_READER_AFTER_MS, () => {
        warmBookFiles();
        if (!bookOpen.current) void warmReader(repo.getSettings()).then(() => mark("qm:reader:warm"));
      }),
    [],
  );

  /** Covers for books that have none; the shelf shows them when any were set. */
  const fillCovers = useCallback(async () => {
    try {
      if ((await fillMissingCovers(loadBooks())) > 0 && mounted.current) reload();
    } catch (err) {
      console.warn("[covers] filling covers failed", err);
    }
  }, [reload]);

  useEffect(() => {
    void fillCovers();
  }, [fillCovers]);

  const changeSettings = useCallback((next: ReaderSettings) => {
    setSettings(next);
    repo.setSettings(next);
  }, []);

  /** Back from the reader: the shelf shows what reading changed (recent order, page counts). */
  const closeReader = useCallback(() => {
    setOpen(null);
    reload();
  }, [reload]);

  // Escape closes the reader once no layer of it is left open; in the shell it does nothing at this level.
  useEscapeLayer(open !== null, closeReader, ESCAPE_ROOT);

  /** Every path that opens a book comes here; of two quick opens the later reply wins. */
  const openBook = useCallback(async (book: BookMeta, ai = false, task?: StudyTask) => {
    mark("qm:open:click");
    const target = await resolveOpenTarget(book);
    if (!mounted.current) return;
    startReadingBook(target);
    setOpen({ book: target, ai: ai || task !== undefined, task });
  }, []);

  const openBookById = useCallback(
    (id: string) => {
      const book = loadBooks().find((b) => b.id === id);
      if (!book) return;
      setReport(null);
      void openBook(book);
    },
    [openBook],
  );

  /** The top bar's import button: books that came in show on the shelf. */
  const importFromDialog = useCallback(async () => {
    setImporting(true);
    try {
      if ((await openImportDialog()) > 0) {
        reload();
        setView("shelf");
      }
    } finally {
      setImporting(false);
    }
  }, [reload]);

  /** The plaza opens the first listed book with the card's title; nothing when none matches. */
  const openBookByTitle = useCallback(
    (title: string) => {
      const book = books.find((b) => b.title === title);
      if (book) void openBook(book);
    },
    [books, openBook],
  );

  /** A bookstore import: the shelf shows the new book and the reader opens it. */
  const onStoreImported = useCallback(
    (book: BookMeta) => {
      reload();
      setView("shelf");
      void openBook(book);
    },
    [reload, openBook],
  );
  const storeServices = useMemo(() => defaultStoreServices(importBookBlob), []);

  const changeView = useCallback((v: View) => setView(v), []);
  /** The feedback dialog takes the settings page's place. */
  const openFeedback = useCallback(() => {
    setSettingsOpen(false);
    setFeedbackOpen(true);
  }, []);
  const setQ = useCallback((text: string) => setSearch((s) => ({ ...s, [view]: text })), [view]);
  const toggleNetCover = useCallback(() => {
    const on = !netCover;
    setNetCover(on);
    setNetCoverEnabled(on);
    if (on) void fillCovers();
  }, [netCover, fillCovers]);
  const actions = useMemo(
    () => ({
      stats: () => setView("stats"),
      exportAll: () => setExportRequest({}),
      report: () => {
        setView("shelf");
        setReport("report");
      },
      cross: () => {
        setView("shelf");
        setReport("cross");
      },
    }),
    [],
  );

  const Reader = readerComponent();
  if (open) {
    const close = closeReader;
    return (
      <ReaderErrorBoundary onBack={close}>
        <Reader
          book={open.book}
          settings={settings}
          onSettings={changeSettings}
          onBack={close}
          onBackToShelf={() => {
            close();
            setView("shelf");
          }}
          initialAi={open.ai}
          initialTask={open.task}
        />
      </ReaderErrorBoundary>
    );
  }

  return (
    <div className="app-shell" data-view={view}>
      <TopBar
        active={view}
        onChange={changeView}
        q={search[view]}
        onQ={setQ}
        onImport={() => void importFromDialog()}
        onAccount={() => setAccountOpen(true)}
        onSettings={() => setSettingsOpen(true)}
        searchPlaceholder={SEARCH_PLACEHOLDERS[view]}
        onQSubmit={() => setSearchSeq((n) => n + 1)}
        importing={importing}
        onCreatorTools={() => openCreatorWorkspace()}
        version={APP_VERSION}
        update={{ status: update.status, version: update.release?.version, critical: update.release?.critical }}
        onCheckUpdate={() => checkForUpdate(true)}
        onInstallUpdate={() => void startUpdate(update)}
        netCover={{ on: netCover, toggle: toggleNetCover }}
        actions={actions}
      />
      <div className="view-swap" key={view} data-search-seq={searchSeq}>
        {view === "shelf" && (
          <Bookshelf
            books={books}
            q={search.shelf}
            onBooks={reload}
            onOpen={(book) => void openBook(book)}
            onExport={(bookId) => setExportRequest({ bookId })}
            onBatchAnalyze={() => setBatchOpen(true)}
            onQ={(text) => setSearch((s) => ({ ...s, shelf: text }))}
            onOpenSync={() => setAccountOpen(true)}
            onOpenCreatorTools={() => setCreatorToolsOpen(true)}
          />
        )}
        {view === "stats" && <StatsView onOpenBook={openBookById} onBack={() => setView("shelf")} />}
        {view === "store" && (
          <BookstoreView
            q={search.store}
            searchSeq={searchSeq}
            onQ={(text) => setSearch((s) => ({ ...s, store: text }))}
            onImported={onStoreImported}
            services={storeServices}
          />
        )}
        {view === "plaza" && <PlazaView q={search.plaza} onOpenBook={openBookByTitle} repo={repo} />}
        {view === "deconstruct" && <DeconstructView books={books} onOpen={(book, mode) => void openBook(book, true, mode)} />}
      </div>
      <OcrToast titles={titles} />
      {batchOpen && (
        <Suspense fallback={null}>
          <BatchAnalysisPanel books={books} onClose={() => setBatchOpen(false)} />
        </Suspense>
      )}
      {exportRequest && (
        <ExportDialog
          bookId={exportRequest.bookId}
          initialTab={exportRequest.tab}
          initialPlatform={exportRequest.platform}
          onClose={() => setExportRequest(null)}
          packageOps={packageOps}
          pickEmphasis={pickEmphasis}
        />
      )}
      {creatorToolsOpen && (
        <Suspense fallback={null}>
          <CreatorToolsPanel
            onClose={() => setCreatorToolsOpen(false)}
            onOpenExport={(bookId, tab, platform) => setExportRequest({ bookId, tab, platform })}
            onBatch={() => setBatchOpen(true)}
            onOpenStudio={() => setQuickOpen(true)}
          />
        </Suspense>
      )}
      {quickOpen && (
        <Suspense fallback={null}>
          <QuickXhsStudio
            onClose={() => setQuickOpen(false)}
            onDone={() => {
              setQuickOpen(false);
              setExportRequest({ tab: "platform", platform: "xiaohongshu" });
            }}
          />
        </Suspense>
      )}
      {accountOpen && (
        <>
          <div className="drawer-mask" onClick={() => setAccountOpen(false)} />
          <aside className="drawer account-drawer open" role="dialog" aria-label="账号">
            <div className="drawer-head">
              <strong>账号</strong>
              <button type="button" className="icon-btn" title="关闭" onClick={() => setAccountOpen(false)}>
                ×
              </button>
            </div>
            <AccountPanel />
          </aside>
        </>
      )}
      {report && (
        <Suspense fallback={null}>
          {report === "report" ? (
            <LearningReportView onOpenBook={openBookById} onClose={() => setReport(null)} />
          ) : (
            <CrossBookView onOpenBook={openBookById} onClose={() => setReport(null)} />
          )}
        </Suspense>
      )}
      <MobileTabBar
        active={view}
        onChange={(v) => {
          setView(v);
          setSettingsOpen(false);
        }}
        onAccount={() => setSettingsOpen(true)}
        onCreatorTools={() => openCreatorWorkspace()}
        accountActive={settingsOpen}
      />
      <InstallGuide />
      {settingsSeen.current && (
        <Suspense fallback={null}>
          <SettingsPage
            open={settingsOpen}
            onClose={() => setSettingsOpen(false)}
            initialPage={settingsPage}
            settings={settings}
            onSettings={changeSettings}
            version={APP_VERSION}
            build={APP_BUILD}
            update={update}
            onCheckUpdate={() => checkForUpdate(true)}
            onFeedback={openFeedback}
            onOpenStore={() => {
              setSettingsOpen(false);
              setView("store");
            }}
            onExportBook={(bookId) => {
              setSettingsOpen(false);
              setExportRequest({ bookId });
            }}
          />
        </Suspense>
      )}
      <Onboarding />
      <CreatorWorkspace />
      <WeChatGuide />
      {feedbackOpen && (
        <Suspense fallback={null}>
          <FeedbackDialog onClose={() => setFeedbackOpen(false)} />
        </Suspense>
      )}
      <UpdateToasts dialogOpen={feedbackOpen} />
    </div>
  );
}
