// One mounted studio's state and its workflow: choosing a book (restoring its cached analysis and its
// copies), the breakdown, the live progress, the copies snapshot and the edits. The React view reads the
// state through `subscribe`/`get`; copy generation and the rest of the copy work are in copyFlow.ts.
import type { BookAnalysis, CurrentAnalysis } from "../../ai/cache";
import { digestBook, type TextIssue } from "./digest";
import { liveRefresher } from "../live";
import { STUDIO_LIMITS, STUDIO_MSG } from "./messages";
import type { Copy, CreatorArticle } from "./types";
import type { StudioServices } from "./services";
import { clearedWork, currentBook, editKey, initialState, isBusy, type FlowFlags, type StudioState } from "./state";
import { loadSnapshot, readScope, saveSnapshot, taskStore, type CopiesSnapshot, type CopyEdit, type TaskStore } from "./storage";

type Listener = () => void;

const SNAPSHOT_FIELDS = ["copies", "edits", "copyTopics", "copyTopicIds"] as const;

export interface StudioHooks {
  onReport?(message: string, percent: number): void;
}

export class StudioController {
  readonly s: StudioServices;
  readonly tasks: TaskStore;
  hooks: StudioHooks;
  private state: StudioState = initialState();
  private listeners = new Set<Listener>();
  private scope: number = STUDIO_LIMITS.defaultScope;
  private readonly live = liveRefresher((live) => this.state.phase === "digesting" && this.set({ live }));
  private tickTimer: ReturnType<typeof setInterval> | null = null;
  private snapshotTimer: ReturnType<typeof setTimeout> | null = null;
  private digestStart = 0;
  private unsubscribe: (() => void) | null = null;
  private batchReq = 0;

  constructor(services: StudioServices, hooks: StudioHooks = {}) {
    this.s = services;
    this.tasks = taskStore(services.storage);
    this.hooks = hooks;
  }

  get = (): StudioState => this.state;

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  set(patch: Partial<StudioState>): void {
    const prev = this.state;
    this.state = { ...prev, ...patch };
    if (SNAPSHOT_FIELDS.some((k) => k in patch && patch[k] !== prev[k])) this.queueSnapshot();
    if (patch.platform !== undefined && patch.platform !== prev.platform) this.s.workspace.setPlatform(patch.platform);
    for (const l of [...this.listeners]) l();
  }

  report(message: string, percent: number): void {
    this.hooks.onReport?.(message, percent);
  }

  setFlag(flag: keyof FlowFlags): void {
    if (!this.state.flags[flag]) this.set({ flags: { ...this.state.flags, [flag]: true } });
  }

  // ---- mount

  mount(bookId?: string): void {
    this.scope = readScope(this.s.storage);
    const ws = this.s.workspace;
    this.batchReq = ws.get().batchReq;
    this.state = { ...this.state, platform: ws.get().platform || this.state.platform };
    const offAnalysis = this.s.onAnalysisChanged((a) => this.onAnalysis(a));
    const offWorkspace = ws.subscribe(() => this.onWorkspace());
    this.unsubscribe = () => {
      offAnalysis();
      offWorkspace();
    };
    const books = this.s.listBooks();
    this.set({ books });
    const id = bookId && books.some((b) => b.id === bookId) ? bookId : books[0]?.id ?? "";
    if (id) this.selectBook(id);
    this.onWorkspace();
  }

  /** Follows the workspace: its platform, a raised batch request, an article to edit. */
  private onWorkspace(): void {
    const ws = this.s.workspace.get();
    if (ws.platform && ws.platform !== this.state.platform) this.set({ platform: ws.platform, index: 0 });
    if (ws.batchReq > this.batchReq && ws.batchReq > 0) this.set({ batchOpen: true });
    this.batchReq = ws.batchReq;
    if (ws.editArticleId) {
      const article = this.s.getArticle(ws.editArticleId);
      this.s.workspace.clearEditArticle();
      if (article) this.loadArticle(article);
    }
  }

  unmount(): void {
    this.unsubscribe?.();
    this.unsubscribe = null;
    this.live.cancel();
    if (this.snapshotTimer) clearTimeout(this.snapshotTimer);
    if (this.tickTimer) clearInterval(this.tickTimer);
    this.snapshotTimer = this.tickTimer = null;
  }

  refreshBooks(): void {
    this.set({ books: this.s.listBooks() });
  }

  private onAnalysis(a: CurrentAnalysis | null): void {
    if (a === null || a.bookId === this.state.bookId) this.set({ analysis: a });
  }

  // ---- choosing a book

  selectBook(bookId: string): void {
    if (bookId === this.state.bookId) return;
    this.live.cancel();
    this.set({ ...clearedWork(), phase: "idle", live: [], elapsed: 0, bookId, hasTask: !!this.tasks.get(bookId) });
    const cached = this.s.getBookAnalysis(bookId);
    if (cached) this.restore(cached);
  }

  private restore(a: BookAnalysis): void {
    const shown = this.s.showCachedAnalysis(a);
    const selected = a.pool.items.slice(0, STUDIO_LIMITS.firstTopics).map((t) => t.id);
    const snapshot = loadSnapshot(this.s.storage, a.bookId);
    const copies = snapshot ? this.refit(snapshot, a) : { copies: {}, edits: {}, copyTopics: {}, copyTopicIds: {} };
    const platform = snapshot ? Object.keys(copies.copies)[0] ?? this.state.platform : this.state.platform;
    let note: string;
    if (this.s.isAnalysisCurrentVersion(a)) {
      note = STUDIO_MSG.restored(a.bookTitle, this.s.isAnalysisFresh(a) ? STUDIO_MSG.restoredFresh : STUDIO_MSG.restoredStale);
      if (snapshot) note += STUDIO_MSG.restoredCopies;
    } else note = STUDIO_MSG.restoredOld(a.bookTitle);
    this.set({
      chapters: [],
      quotePool: a.quotes ?? [],
      category: a.category || "general",
      analysis: shown,
      selected,
      ...copies,
      platform,
      index: 0,
      brief: a.brief ?? "",
      error: "",
      phase: "review",
      note,
    });
  }

  /** The snapshot's copies with their titles fitted again to their topics' display titles. */
  private refit(snap: CopiesSnapshot, a: BookAnalysis): Pick<StudioState, "copies" | "edits" | "copyTopics" | "copyTopicIds"> {
    const s = this.s;
    const edits: Record<string, CopyEdit> = {};
    for (const [k, e] of Object.entries(snap.edits)) edits[k] = { ...e, tags: s.withBrandTag(e.tags) };
    const titleOf = new Map(a.pool.items.map((t) => [t.id, s.topicDisplayTitle(t)]));
    const copies: Record<string, Copy[]> = {};
    const copyTopicIds: Record<string, string[]> = { ...snap.copyTopicIds };
    for (const [platform, list] of Object.entries(snap.copiesByPlatform)) {
      let ids = snap.copyTopicIds[platform];
      if (!ids || ids.length !== list.length) {
        ids = list.map((c) => a.pool.items.find((t) => titleOf.get(t.id) === c.title || s.fitTitle(titleOf.get(t.id) ?? "", 40) === c.title)?.id ?? "");
        copyTopicIds[platform] = ids;
      }
      const limit = s.getPlatform(platform).titleMax;
      copies[platform] = list.map((c, i) => {
        const topicTitle = titleOf.get(ids[i] ?? "");
        const refit = topicTitle !== undefined && limit > 0;
        const title = refit ? s.fitTitle(topicTitle, limit) : c.title;
        const edit = edits[editKey(platform, i)];
        if (refit && edit && edit.title !== title) edits[editKey(platform, i)] = { ...edit, title };
        return { ...c, title, tags: s.withBrandTag(c.tags) };
      });
    }
    return { copies, edits, copyTopics: { ...snap.copyTopics }, copyTopicIds };
  }

  // ---- the breakdown

  runDigest = async (rebuild: boolean): Promise<void> => {
    const book = currentBook(this.state);
    if (!book || isBusy(this.state)) return;
    this.s.clearCurrentAnalysis();
    this.set({ ...clearedWork(), phase: "digesting", note: STUDIO_MSG.readingText, live: [], elapsed: 0 });
    this.digestStart = this.s.now();
    this.tickTimer = setInterval(() => this.set({ elapsed: this.s.now() - this.digestStart }), STUDIO_LIMITS.tickMs);
    const mine = () => this.state.bookId === book.id;
    try {
      const result = await digestBook(this.s, this.tasks, book, rebuild, this.scope, {
        note: (note) => mine() && this.set({ note }),
        report: (message, percent) => this.report(message, percent),
        textIssue: (textIssue) => mine() && this.set({ textIssue }),
        live: (list) => this.live.queue(list),
        category: (category) => mine() && this.set({ category }),
      });
      this.stopTicking();
      if (!mine()) return;
      this.live.cancel();
      this.set({
        chapters: result.chapters,
        quotePool: result.quotePool,
        category: result.category,
        brief: result.brief,
        analysis: result.analysis,
        selected: result.selected,
        phase: "review",
        note: result.note,
        live: [],
        hasTask: false,
      });
    } catch (err) {
      this.stopTicking();
      if (!mine()) return;
      this.live.cancel();
      this.set({ error: err instanceof Error ? err.message : String(err), note: "", phase: "idle", live: [], hasTask: !!this.tasks.get(book.id) });
    }
  };

  continueAfterOcr(): void {
    this.set({ textIssue: null, error: "" });
    void this.runDigest(false);
  }

  private stopTicking(): void {
    if (this.tickTimer) clearInterval(this.tickTimer);
    this.tickTimer = null;
    this.set({ elapsed: 0 });
  }

  // ---- the copies snapshot

  private queueSnapshot(): void {
    if (this.snapshotTimer) clearTimeout(this.snapshotTimer);
    this.snapshotTimer = null;
    const { bookId, copies } = this.state;
    if (!bookId || !Object.values(copies).some((l) => l.length)) return;
    this.snapshotTimer = setTimeout(() => {
      this.snapshotTimer = null;
      const st = this.state;
      saveSnapshot(this.s.storage, bookId, { copiesByPlatform: st.copies, edits: st.edits, copyTopics: st.copyTopics, copyTopicIds: st.copyTopicIds, at: this.s.now() });
    }, STUDIO_LIMITS.snapshotMs);
  }

  // ---- the shown copy

  showCopy(platform: string, index: number): void {
    this.set({ platform, index });
  }

  editShown(patch: Partial<CopyEdit>): void {
    const { platform, index, copies, edits } = this.state;
    const copy = copies[platform]?.[index];
    if (!copy) return;
    const key = editKey(platform, index);
    const base = edits[key] ?? { title: copy.title, body: copy.body, tags: copy.tags };
    this.set({ edits: { ...edits, [key]: { ...base, ...patch } } });
  }

  revertShown(): void {
    const key = editKey(this.state.platform, this.state.index);
    if (!(key in this.state.edits)) return;
    const edits = { ...this.state.edits };
    delete edits[key];
    this.set({ edits });
  }

  // ---- continuing from the library

  /** Shows the article in the copy editor, under its platform (appended when no copy matches it). */
  loadArticle(article: CreatorArticle): void {
    if (article.bookId) this.selectBook(article.bookId);
    const list = this.state.copies[article.platform] ?? [];
    let index = list.findIndex((c) => c.title === article.title && c.body === article.body);
    let copies = this.state.copies;
    if (index < 0) {
      index = list.length;
      copies = { ...copies, [article.platform]: [...list, { title: article.title, body: article.body, tags: article.tags, quotes: [] }] };
    }
    const edits = { ...this.state.edits };
    delete edits[editKey(article.platform, index)];
    const book = currentBook(this.state)?.title ?? article.bookTitle;
    this.set({ copies, edits, platform: article.platform, index, note: STUDIO_MSG.articleLoaded(book, article.title) });
  }
}
