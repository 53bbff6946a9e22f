// Turning and showing pages: a page shown at once, an animated turn by one page, the committed part of a
// turn and the return to rest. The view leads with its own front page (`front`) and reports a turn to the
// host only once the new page is on screen.
import { useRef } from "react";
import { mark } from "../perfMarks";
import { prefersReducedMotion } from "../../ui/motion";
import type { PageCanvases } from "./pageCanvases";
import type { TurnMotion } from "./turnMotion";
import { mirror, turnDurationMs, type Step } from "./turnMath";

export interface TurnsInput {
  motion: TurnMotion;
  canvases: PageCanvases;
  /** The host's latest page count, direction and turn callback. */
  host(): { pageCount: number; rtl: boolean; onPageChange(page: number): void };
  /** Forgets a press in progress (a page shown at once ends any drag). */
  dropPress(): void;
  /** Clears the selection and redraws the marks over the front page. */
  selection(): { clear(): void; redraw(): void };
}

export interface Turns {
  /** The page the front canvas shows (or is about to); leads the `page` prop. */
  front: { current: number };
  /** Starts a new generation: pending paints and animations of older ones are dropped. */
  begin(): number;
  show(target: number): void;
  /** A turn by page step s from rest; false when it cannot start. */
  animatedTurn(s: Step): boolean;
  /** Runs the committed part of a turn: progress from `from` to 1, the hold, then the new front page. */
  runTurn(target: number, from: number, v: number, g: number): void;
  restAfterReturn(g: number): void;
}

export function useTurns(input: TurnsInput): Turns {
  const live = useRef(input);
  live.current = input;
  const front = useRef(-1);
  const turns = useRef<Turns | null>(null);
  if (!turns.current) {
    const m = () => live.current.motion;
    const frontPainted = () => m().update({ frontVersion: m().vs.current.frontVersion + 1 });

    const begin = () => {
      live.current.canvases.cancelPending();
      return ++m().gen.current;
    };

    const show = (target: number) => {
      const g = begin();
      m().cancelAnimation();
      live.current.dropPress();
      front.current = target;
      m().update({ phase: "idle" });
      live.current.selection().clear();
      void live.current.canvases.paint("front", target).then((current) => {
        if (!current || m().gen.current !== g) return;
        frontPainted();
        m().update({ p: 0, hold: false });
        live.current.selection().redraw();
      });
    };

    const finishTurn = (target: number, g: number) => {
      void live.current.canvases.paint("front", target).then((current) => {
        if (!current || m().gen.current !== g) return;
        front.current = target;
        frontPainted();
        m().update({ p: 0, hold: false, phase: "idle" });
        live.current.selection().redraw();
        mark("qm:turn:end");
        live.current.host().onPageChange(target);
      });
    };

    const runTurn = (target: number, from: number, v: number, g: number) => {
      m().animate(from, 1, turnDurationMs(from, 1, v), g, () => {
        m().update({ hold: true });
        finishTurn(target, g);
      });
    };

    const animatedTurn = (s: Step): boolean => {
      const target = front.current + s;
      const host = live.current.host();
      if (m().vs.current.phase !== "idle" || target < 0 || target >= host.pageCount) return false;
      if (prefersReducedMotion()) {
        // the system asks for no motion: the page is shown at once
        show(target);
        host.onPageChange(target);
        return true;
      }
      const g = begin();
      mark("qm:turn:start");
      m().update({ dir: mirror(s, host.rtl), phase: "flipping", p: 0, hold: false });
      void live.current.canvases.paint("back", target).then((current) => {
        if (!current || m().gen.current !== g) return;
        mark("qm:turn:painted");
        runTurn(target, 0, 0, g);
      });
      return true;
    };

    const restAfterReturn = (g: number) => {
      if (m().gen.current !== g) return;
      m().update({ phase: "idle", p: 0 });
      void live.current.canvases.paint("front", front.current).then((current) => {
        if (current && m().gen.current === g) frontPainted();
      });
    };

    turns.current = { front, begin, show, animatedTurn, runTurn, restAfterReturn };
  }
  return turns.current;
}
