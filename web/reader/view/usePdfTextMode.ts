// The reader's PDF text mode: the toggle, its button state, and the reflow's lifetime (it ends when another
// book opens or the view closes; the PDF document itself belongs to the view's opening).
import { useCallback, useEffect, useRef, useState } from "react";
import type { BookDocument, LayoutOptions } from "../../formats";
import { TEXT_MODE, enterTextMode, leaveTextMode, type ReflowDoc, type TextModeEntry } from "./textMode";

export interface TextModeInput {
  /** The opened PDF document; null for other formats and before opening. */
  pdf: BookDocument | null;
  ready: boolean;
  page: number;
  theme: string;
  /** The page box of text pages (one page of a spread when a spread shows), and the current layout options. */
  box: { w: number; h: number };
  /** Text pages show as a two-page spread, which starts on an even page. */
  spread: boolean;
  options: LayoutOptions;
  showToast(text: string): void;
  /** Shows another document (the reflow, or the PDF again) at a page. */
  onSwitch(doc: BookDocument, page: number): void;
}

export interface TextMode {
  on: boolean;
  reflow: ReflowDoc | null;
  building: boolean;
  label: string;
  title: string;
  disabled: boolean;
  toggle(): void;
}

const loadReflow = async () => (await import("../../formats/pdf/all")).PdfReflowBook;

export function usePdfTextMode(o: TextModeInput): TextMode {
  const [reflow, setReflow] = useState<ReflowDoc | null>(null);
  const [building, setBuilding] = useState(false);
  const [progress, setProgress] = useState<string | null>(null);
  const live = useRef(o);
  live.current = o;
  const reflowRef = useRef<ReflowDoc | null>(null);
  reflowRef.current = reflow;
  const entry = useRef<TextModeEntry | null>(null);

  // a new book (or the view closing) ends text mode and frees the reflow
  useEffect(
    () => () => {
      reflowRef.current?.destroy();
      reflowRef.current = null;
      setReflow(null);
      setBuilding(false);
      setProgress(null);
    },
    [o.pdf],
  );

  const toggle = useCallback(() => {
    const i = live.current;
    const pdf = i.pdf;
    if (!pdf || building) return;
    const current = reflowRef.current;
    if (current) {
      const page = leaveTextMode(current, pdf, i.page, entry.current);
      entry.current = null;
      reflowRef.current = null;
      setReflow(null);
      i.onSwitch(pdf, page);
      i.showToast(TEXT_MODE.left);
      return;
    }
    setBuilding(true);
    void (async () => {
      const PdfReflowBook = await loadReflow();
      const out = await enterTextMode(pdf, i.page, {
        makeReflow: (doc, theme) => new PdfReflowBook(doc as never, theme),
        theme: i.theme,
        box: i.box,
        options: i.options,
        onProgress: setProgress,
        toast: (t) => live.current.showToast(t),
      });
      setBuilding(false);
      setProgress(null);
      if (!out) return;
      if (live.current.pdf !== pdf) {
        out.reflow.destroy();
        return;
      }
      // the page shown: in a spread, the left page of the spread holding the reflowed page
      const shown = live.current.spread ? out.page - (out.page % 2) : out.page;
      reflowRef.current = out.reflow;
      entry.current = { pdfPage: i.page, page: shown };
      setReflow(out.reflow);
      live.current.onSwitch(out.reflow, shown);
    })().catch((err: unknown) => {
      setBuilding(false);
      setProgress(null);
      live.current.showToast(TEXT_MODE.failed(err instanceof Error ? err.message : String(err)));
    });
  }, [building]);

  const on = reflow !== null;
  return {
    on,
    reflow,
    building,
    label: building ? progress ?? TEXT_MODE.building : on ? TEXT_MODE.labelOn : TEXT_MODE.labelOff,
    title: on ? TEXT_MODE.titleOn : TEXT_MODE.titleOff,
    disabled: building || !o.ready,
    toggle,
  };
}
