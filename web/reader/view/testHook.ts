// Test builds only: end-to-end tests read the reader's layout state through `window.__qmTest.reader`.
// In every other build `__QM_TEST_HOOKS__` is false and this compiles to nothing.
import { useEffect } from "react";
import type { BookDocument } from "../../formats";
import type { ReaderSettings } from "../../store/records";

export interface ReaderTestState {
  doc: BookDocument | null;
  page: number;
  pageCount: number;
  /** The box and options key the shown pages were laid out with. */
  applied: string | null;
  layoutComplete: boolean;
  settings: ReaderSettings;
  onSettings(settings: ReaderSettings): void;
  setPage(page: number): void;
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
      setSettings: (patch: Partial<ReaderSettings>) => state.onSettings({ ...state.settings, ...patch }),
      setPage: state.setPage,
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
