// The spread's pages and turns: painting the two halves and the leaf, showing a spread, preparing a step,
// the fixed-length turn and the return to rest. Every showing, turn and drag takes a generation; paints
// and animations of an older one are dropped, so a stale turn never lands over a newer spread.
import { useRef, type RefObject } from "react";
import { isRenderCancelled, type RenderTask } from "../../formats";
import { drawFitted, type PageCurlRenderer, type PageImage, type PagePainter, type Step } from "../flip";
import type { TurnMotion } from "../flip/turnMotion";
import { mark } from "../perfMarks";
import { leafDirection, leafPage, spreadPair, spreadTarget, SPREAD_TURN_MS } from "./spreadMath";

export interface SpreadCanvases {
  left: RefObject<HTMLCanvasElement>;
  right: RefObject<HTMLCanvasElement>;
  leaf: RefObject<HTMLCanvasElement>;
}

export interface SpreadTurnsInput {
  motion: TurnMotion;
  canvases: SpreadCanvases;
  renderer: { current: PageCurlRenderer | null };
  /** The host's latest painter, book and page size. */
  host(): { renderPage: PagePainter; pageCount: number; rtl: boolean; ground: string; w: number; h: number; onPageChange(page: number): void };
  selection(): { clear(): void; redraw(): void };
  /** The leaf's canvas was painted (the strips copy it again). */
  onLeafPainted(): void;
}

export interface SpreadTurns {
  /** The first page of the spread the halves show (or are about to). */
  shown: { current: number };
  /** Whether the leaf holds its page for the turn in progress. */
  leafReady: { current: boolean };
  begin(): number;
  show(n: number): void;
  /** Paints the target spread and the leaf for step s from the spread shown; false once superseded. */
  prepare(s: Step, g: number): Promise<boolean>;
  /** Paints only the leaf (a drag toward a spread outside the book). */
  prepareLeafOnly(s: Step, g: number): Promise<boolean>;
  turn(s: Step): boolean;
  commit(target: number, g: number): void;
  returnToRest(g: number): void;
}

export function useSpreadTurns(input: SpreadTurnsInput): SpreadTurns {
  const live = useRef(input);
  live.current = input;
  const shown = useRef(-1);
  const leafReady = useRef(false);
  const pending = useRef<RenderTask<PageImage>[]>([]);
  const api = useRef<SpreadTurns | null>(null);
  if (!api.current) {
    const m = () => live.current.motion;
    const begin = () => {
      for (const t of pending.current) t.cancel();
      pending.current = [];
      return ++m().gen.current;
    };

    /** Paints page `index` (the ground alone outside the book) into a canvas; false once superseded. */
    const paint = async (canvas: HTMLCanvasElement | null, index: number, g: number): Promise<boolean> => {
      const h = live.current.host();
      if (!canvas) return m().gen.current === g;
      if (index < 0 || index >= h.pageCount) {
        drawFitted(canvas, null, h.ground);
        return m().gen.current === g;
      }
      const task = h.renderPage(index, h.w, h.h);
      pending.current.push(task);
      try {
        const img = await task.promise;
        if (m().gen.current !== g) return false;
        drawFitted(canvas, img, h.ground);
      } catch (err) {
        if (isRenderCancelled(err)) return false;
        console.error("paint page failed", err);
        if (m().gen.current === g) drawFitted(canvas, null, h.ground);
      } finally {
        pending.current = pending.current.filter((t) => t !== task);
      }
      return m().gen.current === g;
    };

    const paintHalves = (n: number, g: number) => {
      const { left, right } = live.current.canvases;
      const pair = spreadPair(n, live.current.host().rtl);
      return Promise.all([paint(left.current, pair.left, g), paint(right.current, pair.right, g)]).then((r) => r.every(Boolean));
    };

    /** The leaf is painted: hand the renderer the leaf and the half beneath it, and show the leaf. */
    const leafDone = (d: Step) => {
      const { leaf, left, right } = live.current.canvases;
      const r = live.current.renderer.current;
      if (r?.alive() && leaf.current) {
        r.setPage("front", leaf.current);
        const beneath = d === -1 ? left.current : right.current;
        if (beneath) r.setPage("back", beneath);
      }
      leafReady.current = true;
      live.current.onLeafPainted();
    };

    const prepare = async (s: Step, g: number) => {
      const h = live.current.host();
      const n = shown.current;
      const target = spreadTarget(n, s, h.pageCount);
      if (target === null) return false;
      const [halves, leaf] = await Promise.all([paintHalves(target, g), paint(live.current.canvases.leaf.current, leafPage(n, s, h.rtl), g)]);
      if (!halves || !leaf) return false;
      leafDone(leafDirection(s, h.rtl));
      return true;
    };

    const prepareLeafOnly = async (s: Step, g: number) => {
      const h = live.current.host();
      if (!(await paint(live.current.canvases.leaf.current, leafPage(shown.current, s, h.rtl), g))) return false;
      leafDone(leafDirection(s, h.rtl));
      return true;
    };

    const show = (n: number) => {
      const g = begin();
      m().cancelAnimation();
      shown.current = n;
      leafReady.current = false;
      m().update({ phase: "idle", hold: false });
      live.current.selection().clear();
      void paintHalves(n, g).then((current) => {
        if (!current) return;
        m().update({ p: 0 });
        live.current.selection().redraw();
      });
    };

    const commit = (target: number, g: number) => {
      m().update({ phase: "flipping" });
      m().animate(m().vs.current.p, 1, SPREAD_TURN_MS, g, () => {
        m().update({ phase: "idle" });
        mark("qm:turn:end");
        live.current.host().onPageChange(target);
      });
    };

    const turn = (s: Step) => {
      const h = live.current.host();
      const target = spreadTarget(shown.current, s, h.pageCount);
      if (m().vs.current.phase !== "idle" || target === null) return false;
      const g = begin();
      leafReady.current = false;
      mark("qm:turn:start");
      m().update({ dir: leafDirection(s, h.rtl), phase: "flipping", p: 0 });
      void prepare(s, g).then((ok) => {
        if (!ok) return;
        mark("qm:turn:painted");
        commit(target, g);
      });
      return true;
    };

    const returnToRest = (g: number) => {
      m().animate(m().vs.current.p, 0, SPREAD_TURN_MS, g, () => {
        leafReady.current = false;
        m().update({ phase: "idle", p: 0 });
        void paintHalves(shown.current, g).then((current) => current && live.current.selection().redraw());
      });
    };

    api.current = { shown, leafReady, begin, show, prepare, prepareLeafOnly, turn, commit, returnToRest };
  }
  return api.current;
}
