// The AI study dock as the reader holds it: shown or not, its tab, whether it reports itself minimised,
// the seed from a selection, and the book's full text, loaded the first time the dock is shown.
import { useCallback, useEffect, useRef, useState } from "react";
import type { BookDocument, BookFullText } from "../../formats";
import { safeFullText } from "../../ai/dialogs/safeFullText";
import type { DockTabKey } from "../../ai/dock/tabs";

export const NO_FULL_TEXT = "这本书暂不支持全文提取（PDF 扫描版无文本层）";
export const EMPTY_FULL_TEXT: BookFullText = { text: "", truncated: false, chapters: [] };

const hasText = (f: BookFullText) => f.text.trim() !== "" || f.chapters.some((c) => c.text.trim() !== "");
const afterPaint = () => new Promise<void>((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));

export interface StudyDockState {
  shown: boolean;
  tab: DockTabKey | null;
  minimised: boolean;
  seed: string;
  full: BookFullText | null;
  /** No load was made yet for the open book, or one is running. */
  fullLoading: boolean;
  show(tab?: DockTabKey | null): void;
  /** Hides the dock and forgets its tab. */
  hide(): void;
  setTab(tab: DockTabKey): void;
  setMinimised(min: boolean): void;
  setSeed(seed: string): void;
  /** The book's full text, loading it when no load was made yet; null when the book gives none. */
  loadFull(): Promise<BookFullText | null>;
}

export function useStudyDock(p: {
  doc: BookDocument | null;
  ready: boolean;
  openKey: unknown;
  initialAi: boolean;
  initialTask?: DockTabKey;
  showToast(text: string): void;
}): StudyDockState {
  const [shown, setShown] = useState(p.initialAi || !!p.initialTask);
  const [tab, setTabState] = useState<DockTabKey | null>(p.initialTask ?? null);
  const [minimised, setMinimised] = useState(!!p.initialTask);
  const [seed, setSeed] = useState("");
  const [full, setFull] = useState<BookFullText | null>(null);
  // whether the book's text is still to come: no load made yet, or one running
  const [fullLoading, setFullLoading] = useState(true);
  // the load made for the open book: its promise, or null before the first
  const load = useRef<{ key: unknown; result: Promise<BookFullText | null> } | null>(null);
  const live = useRef({ doc: p.doc, key: p.openKey, toast: p.showToast });
  live.current = { doc: p.doc, key: p.openKey, toast: p.showToast };

  // another book: its text is loaded again when the dock is shown for it
  useEffect(() => {
    load.current = null;
    setFull(null);
    setFullLoading(true);
  }, [p.openKey]);

  const loadFull = useCallback((): Promise<BookFullText | null> => {
    const key = live.current.key;
    const made = load.current;
    if (made && made.key === key) return made.result;
    const doc = live.current.doc;
    setFullLoading(true);
    const result = (async () => {
      await afterPaint();
      let text = await safeFullText(doc);
      if (text && !hasText(text)) text = null;
      if (live.current.key !== key) return null;
      setFull(text);
      setFullLoading(false);
      if (!text) live.current.toast(NO_FULL_TEXT);
      return text;
    })();
    load.current = { key, result };
    return result;
  }, []);

  // the first time the dock is shown for a ready book
  useEffect(() => {
    if (shown && p.ready && p.doc && load.current?.key !== p.openKey) void loadFull();
  }, [shown, p.ready, p.doc, p.openKey, loadFull]);

  const show = useCallback((next: DockTabKey | null = null) => {
    setShown(true);
    setTabState(next);
  }, []);
  const hide = useCallback(() => {
    setShown(false);
    setTabState(null);
    setMinimised(false);
  }, []);

  return { shown, tab, minimised, seed, full, fullLoading, show, hide, setTab: setTabState, setMinimised, setSeed, loadFull };
}
