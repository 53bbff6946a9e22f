// The "store" page: source and category chips, and a grid of catalogue results, each with one button that
// downloads and imports the book or opens its page online. Searched from the shell's top search box.
import { useCallback, useEffect, useRef, useState } from "react";
import type { BookFormat, BookMeta } from "../../store";
import { useToast } from "../useToast";
import { downloadBookFile } from "./net";
import { BOOK_SOURCES, searchAllSources, sourceById } from "./sources";
import { StoreCover } from "./StoreCover";
import { TOP, type StoreBook, type StorePage } from "./types";
import { httpUrl } from "./endpoints";
import {
  BTN_IMPORT,
  BTN_IMPORTING,
  BTN_READ_ONLINE,
  MSG_NO_FILE,
  MSG_NO_RESULTS,
  MSG_OPENED_PAGE,
  MSG_SEARCHING,
  TITLE_DOWNLOADS,
  TITLE_LINKS_ONLY,
  searchFailedText,
} from "./messages";
import "./store.css";

/** What the view reaches outside itself; the page wires the real ones, tests pass stand-ins. */
export interface StoreServices {
  load(sourceId: string, categoryId: string, query: string): Promise<StorePage>;
  download(url: string): Promise<Blob>;
  importBook(fileName: string, blob: Blob, format: BookFormat): Promise<BookMeta>;
  openPage(url: string): void;
}

export interface BookstoreViewProps {
  q?: string;
  searchSeq?: number;
  onQ(text: string): void;
  onImported(book: BookMeta): void;
  services: StoreServices;
}

/** A non-empty query searches every source; otherwise the source's top list or category. */
export function loadStore(sourceId: string, categoryId: string, query: string): Promise<StorePage> {
  if (query) return searchAllSources(query, BOOK_SOURCES.map((s) => s.id));
  const source = sourceById(sourceId);
  return categoryId === TOP ? source.top() : source.byCategory(categoryId);
}

/** Only http(s) pages are opened: the address came from a catalogue. */
export function openInNewTab(url: string): void {
  const safe = httpUrl(url);
  if (safe) window.open(safe, "_blank", "noopener");
}

export const defaultStoreServices = (importBook: StoreServices["importBook"]): StoreServices => ({
  load: loadStore,
  download: (url) => downloadBookFile(url),
  importBook,
  openPage: openInNewTab,
});

const SEARCH_DEBOUNCE_MS = 450;
const NUMBER = new Intl.NumberFormat("en");

/** The file a result offers and the format it imports as, or null. */
export function offeredFile(b: StoreBook): { url: string; format: BookFormat } | null {
  if (b.epub) return { url: b.epub, format: b.epubIsMobi ? "mobi" : "epub" };
  if (b.txt) return { url: b.txt, format: "txt" };
  return null;
}

export function BookstoreView({ q = "", searchSeq = 0, onQ, onImported, services }: BookstoreViewProps) {
  const [results, setResults] = useState<StoreBook[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sourceId, setSourceId] = useState("gutenberg");
  const [categoryId, setCategoryId] = useState(TOP);
  const [importing, setImporting] = useState<ReadonlySet<string>>(new Set());
  const [toast, showToast] = useToast();
  const lastQuery = useRef("");
  const loadSeq = useRef(0);
  const debounce = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);
  const svc = useRef(services);
  svc.current = services;

  /** The latest load started wins: an earlier answer that arrives later is dropped. */
  const load = useCallback((source: string, category: string, query: string) => {
    const seq = ++loadSeq.current;
    setLoading(true);
    setError(null);
    svc.current
      .load(source, category, query)
      .then((page) => {
        if (seq === loadSeq.current && mounted.current) setResults(page.books);
      })
      .catch((err) => {
        if (seq === loadSeq.current && mounted.current) setError(searchFailedText(err));
      })
      .finally(() => {
        if (seq === loadSeq.current && mounted.current) setLoading(false);
      });
  }, []);

  const cancelDebounce = () => {
    if (debounce.current) clearTimeout(debounce.current);
    debounce.current = null;
  };

  const current = useRef({ sourceId, categoryId });
  current.current = { sourceId, categoryId };

  const restart = useCallback(
    (query: string) => {
      lastQuery.current = query;
      setResults([]);
      load(current.current.sourceId, current.current.categoryId, query);
    },
    [load],
  );

  // first display: the current source's top list
  useEffect(() => {
    mounted.current = true;
    load("gutenberg", TOP, "");
    return () => {
      mounted.current = false;
      cancelDebounce();
    };
  }, [load]);

  // typing: a changed text of other than one character searches after a pause
  useEffect(() => {
    const text = q.trim();
    if (text === lastQuery.current || text.length === 1) return;
    cancelDebounce();
    debounce.current = setTimeout(() => {
      debounce.current = null;
      restart(text);
    }, SEARCH_DEBOUNCE_MS);
    return cancelDebounce;
  }, [q, restart]);

  // the search key: at once, whatever the text
  const seenSeq = useRef(searchSeq);
  const qNow = useRef(q);
  qNow.current = q;
  useEffect(() => {
    if (searchSeq === seenSeq.current) return;
    seenSeq.current = searchSeq;
    if (searchSeq === 0) return;
    cancelDebounce();
    restart(qNow.current.trim());
  }, [searchSeq, restart]);

  const chooseSource = (id: string) => {
    cancelDebounce();
    setSourceId(id);
    setCategoryId(TOP);
    current.current = { sourceId: id, categoryId: TOP };
    onQ("");
    restart("");
  };

  const chooseCategory = (id: string) => {
    cancelDebounce();
    setCategoryId(id);
    current.current = { sourceId, categoryId: id };
    onQ("");
    restart("");
  };

  const getBook = async (b: StoreBook) => {
    const file = offeredFile(b);
    if (!file) {
      if (b.readUrl) svc.current.openPage(b.readUrl);
      else showToast(MSG_NO_FILE);
      return;
    }
    setImporting((s) => new Set(s).add(b.id));
    try {
      const blob = await svc.current.download(file.url);
      const name = (b.title.replace(/[\\/]/g, " ").trim() || "未命名") + "." + file.format;
      const book = await svc.current.importBook(name, blob, file.format);
      onImported(book);
    } catch (err) {
      console.warn("[store] download or import failed", err);
      svc.current.openPage(b.readUrl ?? file.url);
      if (mounted.current) showToast(MSG_OPENED_PAGE);
    } finally {
      if (mounted.current)
        setImporting((s) => {
          const next = new Set(s);
          next.delete(b.id);
          return next;
        });
    }
  };

  const source = sourceById(sourceId);
  return (
    <div className="store" data-testid="store">
      <div className="store-head">
        <div className="store-sources">
          {BOOK_SOURCES.map((s) => (
            <button
              key={s.id}
              className={"chip" + (s.id === sourceId ? " on" : "")}
              title={s.supportsDownload ? TITLE_DOWNLOADS : TITLE_LINKS_ONLY}
              data-testid={"store-source-" + s.id}
              onClick={() => chooseSource(s.id)}
            >
              {s.label}
            </button>
          ))}
        </div>
        <div className="store-cats">
          {source.categories.map((c) => (
            <button key={c.id} className={"chip" + (c.id === categoryId ? " on" : "")} onClick={() => chooseCategory(c.id)}>
              {c.label}
            </button>
          ))}
        </div>
      </div>
      <div className="store-grid">
        {loading && results.length === 0 && <div className="store-status">{MSG_SEARCHING}</div>}
        {error && <div className="store-status err">{error}</div>}
        {!loading && !error && results.length === 0 && <div className="store-status">{MSG_NO_RESULTS}</div>}
        {results.map((b) => (
          <StoreCard key={b.id} book={b} busy={importing.has(b.id)} onGet={() => void getBook(b)} />
        ))}
      </div>
      {toast && <div className="toast">{toast}</div>}
    </div>
  );
}

function StoreCard({ book: b, busy, onGet }: { book: StoreBook; busy: boolean; onGet(): void }) {
  const file = offeredFile(b);
  const meta = [b.year !== undefined ? b.year + " 年" : "", b.subjects?.length ? b.subjects.slice(0, 2).join(" / ") : ""];
  const metaLine = b.year !== undefined ? meta[0] + (meta[1] ? " · " + meta[1] : "") : meta[1];
  return (
    <div className="store-card" data-testid="store-card" data-store-id={b.id}>
      <StoreCover cover={b.cover} title={b.title} />
      <div className="store-body">
        <div className="store-tags">
          <span className="store-lang">{b.languages[0] ? b.languages[0].toUpperCase() : "?"}</span>
          <span className="store-source-tag">{b.sourceLabel}</span>
        </div>
        <h3 title={b.title}>{b.title}</h3>
        <div className="store-author">{b.authors.length ? b.authors.join("、") : "佚名"}</div>
        {metaLine && <div className="store-meta">{metaLine}</div>}
        {b.downloads > 0 && <div className="store-meta">{"下载 " + NUMBER.format(b.downloads)}</div>}
        <button className={"btn store-dl" + (file ? " primary" : "")} disabled={busy} onClick={onGet}>
          {busy ? BTN_IMPORTING : file ? BTN_IMPORT : BTN_READ_ONLINE}
        </button>
      </div>
    </div>
  );
}
