// Test builds only: end-to-end tests read the reader's layout state through `window.__qmTest.reader`.
// In every other build `__QM_TEST_HOOKS__` is false and this compiles to nothing.
import { useEffect } from "react";
import { FlowBook, type BookDocument, type LayoutOptions } from "../../formats";
import type { BookMeta, ReaderSettings } from "../../store/records";
import { printComicPages, type ComicPages, type PrintOptions } from "../strip";

export interface ReaderTestState {
  doc: BookDocument | null;
  page: number;
  pageCount: number;
  /** The box and options key the shown pages were laid out with. */
  applied: string | null;
  layoutComplete: boolean;
  /** The box and options the shown pages were laid out with. */
  box: { w: number; h: number } | null;
  opts: LayoutOptions;
  settings: ReaderSettings;
  onSettings(settings: ReaderSettings): void;
  setPage(page: number): void;
  book: BookMeta;
}

interface TestWindow {
  __qmTest?: { reader?: unknown };
}

export function useReaderTestHook(state: ReaderTestState): void {
  // eslint-disable-next-line react-hooks/rules-of-hooks -- the condition is a build-time constant
  if (__QM_TEST_HOOKS__) useExpose(state);
}

function useExpose(state: ReaderTestState): void {
  useEffect(() => {
    const w = window as unknown as TestWindow;
    w.__qmTest ??= {};
    w.__qmTest.reader = {
      page: state.page,
      pageCount: state.pageCount,
      applied: state.applied,
      layoutComplete: state.layoutComplete,
      partial: (state.doc as { partial?: boolean } | null)?.partial ?? false,
      title: state.doc?.meta.title ?? "",
      toc: () => state.doc?.toc ?? [],
      images: () =>
        (state.doc?.getBlocks?.() ?? []).flatMap((b) => (b.type === "img" ? [{ decoded: !!b.image, ratio: b.ratio }] : [])),
      lineAtPage: (p: number) => state.doc?.lineAtPage?.(p) ?? null,
      pageOfLine: (a: { blockIdx: number; offset: number }) => state.doc?.pageOfLine?.(a) ?? -1,
      pageAt: (a: { blockIdx: number; offset: number }) => state.doc?.pageAt?.(a) ?? -1,
      provisional: state.doc?.provisional ?? false,
      search: async (q: string) => (await state.doc?.search(q)) ?? [],
      // the page count of the same book laid out from scratch at the shown box, and how long that took
      fromScratch: () => {
        const d = state.doc;
        if (!d?.getBlocks || !state.box) return null;
        const fresh = new FlowBook("paper");
        fresh.setContent(d.getBlocks(), []);
        fresh.meta = { ...d.meta };
        const t = performance.now();
        fresh.paginateWith(state.opts, state.box.w, state.box.h);
        return { pageCount: fresh.pageCount, ms: performance.now() - t };
      },
      setSettings: (patch: Partial<ReaderSettings>) => state.onSettings({ ...state.settings, ...patch }),
      setPage: state.setPage,
      // the comic export panel's print, until the settings drawer offers it
      printComic: (o: PrintOptions) => printComicPages(state.doc as unknown as ComicPages, state.book, o),
    };
  });
  useEffect(
    () => () => {
      const w = window as unknown as TestWindow;
      if (w.__qmTest) delete w.__qmTest.reader;
    },
    [],
  );
}
