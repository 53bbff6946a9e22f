// The turn's motion: the view state (phase, progress, direction, hold), the animation frames that move the
// progress, and the generation every showing, turn and drag takes so work of an older one is dropped.
import { useCallback, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { PageCurlRenderer } from "./curlRenderer";
import { animationAt, type Step } from "./turnMath";

export type Phase = "idle" | "drag" | "flipping";

export interface ViewState {
  phase: Phase;
  /** Progress of the turn, 0 at rest to 1 fully turned. */
  p: number;
  /** 1 moves the page toward the left (or up), −1 the mirrored way. */
  dir: Step;
  /** The turned picture stays up until the front canvas holds the new page. */
  hold: boolean;
  /** Counts paints of the front canvas, so the strips know when to copy it again. */
  frontVersion: number;
}

export interface TurnMotion {
  view: ViewState;
  /** The latest state, ahead of the render that shows it. */
  vs: { current: ViewState };
  update(patch: Partial<ViewState>): void;
  /** The current generation; `begin` starts a new one. */
  gen: { current: number };
  /** Animates the progress from a to b; `done` runs only if no newer generation has started meanwhile. */
  animate(a: number, b: number, duration: number, g: number, done: () => void): void;
  cancelAnimation(): void;
  /** Draws the GPU curl, when one is alive, at the current progress. */
  drawRenderer(): void;
}

const now = () => performance.now();

export function useTurnMotion(renderer: { current: PageCurlRenderer | null }): TurnMotion {
  const [view, setView] = useState<ViewState>({ phase: "idle", p: 0, dir: 1, hold: false, frontVersion: 0 });
  const vs = useRef(view);
  const update = useCallback((patch: Partial<ViewState>) => {
    vs.current = { ...vs.current, ...patch };
    setView(vs.current);
  }, []);
  const gen = useRef(0);
  const raf = useRef(0);

  const fixed = useRef<Omit<TurnMotion, "view" | "vs" | "update" | "gen"> | null>(null);
  if (!fixed.current) {
    const drawRenderer = () => {
      const r = renderer.current;
      if (r?.alive()) r.draw({ p: vs.current.p, dir: vs.current.dir });
    };
    const cancelAnimation = () => {
      if (raf.current) cancelAnimationFrame(raf.current);
      raf.current = 0;
    };
    const animate = (a: number, b: number, duration: number, g: number, done: () => void) => {
      cancelAnimation();
      const start = now();
      const frame = () => {
        raf.current = 0;
        if (gen.current !== g) return;
        const step = animationAt(a, b, now() - start, duration);
        flushSync(() => update({ p: step.p }));
        drawRenderer();
        if (step.done) done();
        else raf.current = requestAnimationFrame(frame);
      };
      raf.current = requestAnimationFrame(frame);
    };
    fixed.current = { animate, cancelAnimation, drawRenderer };
  }
  return { view, vs, update, gen, ...fixed.current };
}
