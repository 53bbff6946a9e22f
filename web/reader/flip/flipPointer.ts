// Pointer and wheel input of the page-turn view: a press tracks a drag that turns the page with the
// finger, a release commits or sweeps back by distance and speed, a click turns at once; in selection mode
// the pointer goes to the selection engine and only a click turns.
import { useRef, type PointerEvent as ReactPointerEvent, type RefObject, type WheelEvent as ReactWheelEvent } from "react";
import { mark } from "../perfMarks";
import type { PageCanvases } from "./pageCanvases";
import type { Turns } from "./pageTurns";
import type { SelectionEngine } from "./selectionSeam";
import type { TurnMotion } from "./turnMotion";
import { CANCEL_MS, CLICK_SLOP_PX, dragProgress, mirror, pressStep, releaseDecision, smoothVelocity, turnDurationMs, wheelStep, type Step } from "./turnMath";

interface Tracked {
  id: number;
  x: number;
  y: number;
  /** Press position along the turn axis, 0..1 of the stage. */
  r: number;
  step: Step;
  moved: boolean;
  start: number;
  gen: number;
}

export interface PointerInput {
  stageRef: RefObject<HTMLDivElement>;
  motion: TurnMotion;
  turns: Turns;
  canvases: PageCanvases;
  engine: SelectionEngine;
  selectionMode: boolean;
  vertical: boolean;
  rtl: boolean;
  pageCount: number;
  dragEnabled: boolean;
  tapToFlip: boolean;
  /** The page box overflows the view (zoomed in): the wheel scrolls instead of turning. */
  overflow(): boolean;
  box(): { w: number; h: number };
}

export interface FlipPointer {
  handlers: {
    onPointerDown(e: ReactPointerEvent<HTMLDivElement>): void;
    onPointerMove(e: ReactPointerEvent<HTMLDivElement>): void;
    onPointerUp(e: ReactPointerEvent<HTMLDivElement>): void;
    onPointerCancel(e: ReactPointerEvent<HTMLDivElement>): void;
    onLostPointerCapture(e: ReactPointerEvent<HTMLDivElement>): void;
    onWheel(e: ReactWheelEvent<HTMLDivElement>): void;
  };
  /** Forgets the press in progress. */
  drop(): void;
}

const now = () => performance.now();

export function useFlipPointer(input: PointerInput): FlipPointer {
  const tracked = useRef<Tracked | null>(null);
  const selPress = useRef<{ id: number; x: number; y: number; r: number; moved: boolean } | null>(null);
  const velocity = useRef(0);
  const lastMoveAt = useRef(0);
  const lastWheelAt = useRef(-Infinity);
  const { stageRef, motion, turns, canvases, engine, selectionMode, vertical, rtl, pageCount, dragEnabled, tapToFlip } = input;
  const { vs, update, animate, drawRenderer } = motion;

  const axisPosition = (e: { clientX: number; clientY: number }) => {
    const rect = stageRef.current!.getBoundingClientRect();
    return vertical ? (e.clientY - rect.top) / Math.max(1, rect.height) : (e.clientX - rect.left) / Math.max(1, rect.width);
  };
  const movedFar = (from: { x: number; y: number }, e: { clientX: number; clientY: number }) =>
    Math.abs(e.clientX - from.x) > CLICK_SLOP_PX || Math.abs(e.clientY - from.y) > CLICK_SLOP_PX;

  const onPointerDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (selectionMode) {
      selPress.current = { id: e.pointerId, x: e.clientX, y: e.clientY, r: axisPosition(e), moved: false };
      engine.handlers.onPointerDown(e);
      return;
    }
    if (!dragEnabled || e.button !== 0 || tracked.current || vs.current.phase !== "idle") return;
    const r = axisPosition(e);
    const step = pressStep(r, rtl);
    const g = turns.begin();
    tracked.current = { id: e.pointerId, x: e.clientX, y: e.clientY, r, step, moved: false, start: vertical ? e.clientY : e.clientX, gen: g };
    velocity.current = 0;
    lastMoveAt.current = now();
    try {
      e.currentTarget.setPointerCapture(e.pointerId);
    } catch {
      // capture is a nicety: moves over the stage still arrive
    }
    update({ dir: mirror(step, rtl), phase: "drag", p: 0, hold: false });
    const target = turns.front.current + step;
    if (target >= 0 && target < pageCount) void canvases.paint("back", target);
  };

  const onPointerMove = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (selectionMode) {
      const press = selPress.current;
      if (press && press.id === e.pointerId && movedFar(press, e)) press.moved = true;
      engine.handlers.onPointerMove(e);
      return;
    }
    const t = tracked.current;
    if (!t || t.id !== e.pointerId || vs.current.phase !== "drag") return;
    if (movedFar(t, e)) t.moved = true;
    const rect = stageRef.current!.getBoundingClientRect();
    const delta = (vertical ? e.clientY : e.clientX) - t.start;
    const p = dragProgress(delta, vertical ? rect.height : rect.width, vs.current.dir);
    const at = now();
    const dt = at - lastMoveAt.current;
    if (dt > 0) {
      velocity.current = smoothVelocity(velocity.current, p - vs.current.p, dt);
      lastMoveAt.current = at;
    }
    update({ p });
    drawRenderer();
  };

  const restAfter = (g: number) => () => turns.restAfterReturn(g);

  const onPointerUp = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (selectionMode) {
      const press = selPress.current;
      selPress.current = null;
      engine.handlers.onPointerUp(e);
      if (press && press.id === e.pointerId && !press.moved && dragEnabled && tapToFlip) turns.animatedTurn(pressStep(press.r, rtl));
      return;
    }
    const t = tracked.current;
    if (!t || t.id !== e.pointerId || vs.current.phase !== "drag") return;
    tracked.current = null;
    const click = !t.moved;
    if (click && !tapToFlip) return update({ p: 0, phase: "idle" });
    const step = click ? t.step : mirror(vs.current.dir, rtl);
    const target = turns.front.current + step;
    const decision = releaseDecision({ p: vs.current.p, v: velocity.current, click, targetInBook: target >= 0 && target < pageCount });
    if (decision.commit) {
      mark("qm:turn:start");
      update({ dir: mirror(step, rtl), phase: "flipping", p: decision.from });
      if (!click) return turns.runTurn(target, decision.from, velocity.current, t.gen);
      void canvases.paint("back", target).then((current) => {
        if (current && motion.gen.current === t.gen) turns.runTurn(target, 1, 0, t.gen);
      });
    } else if (click) {
      // toward a page outside the book: nothing was painted behind, so there is nothing to sweep back over
      update({ p: 0, phase: "idle" });
    } else {
      const from = vs.current.p;
      animate(from, 0, turnDurationMs(from, 0), t.gen, restAfter(t.gen));
    }
  };

  const onPointerCancel = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (selectionMode) {
      selPress.current = null;
      engine.handlers.onPointerCancel(e);
      return;
    }
    const t = tracked.current;
    if (!t || t.id !== e.pointerId || vs.current.phase !== "drag") return;
    tracked.current = null;
    animate(vs.current.p, 0, CANCEL_MS, t.gen, restAfter(t.gen));
  };

  // Capture lost without a release (the window lost focus mid-drag, say): the drag must not stay stuck.
  const onLostPointerCapture = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (!selectionMode) onPointerCancel(e);
  };

  const onWheel = (e: ReactWheelEvent<HTMLDivElement>) => {
    if (vs.current.phase !== "idle" || input.overflow()) return;
    const at = now();
    const step = wheelStep(e, input.box(), at, lastWheelAt.current);
    if (step && turns.animatedTurn(step)) lastWheelAt.current = at;
  };

  return {
    handlers: { onPointerDown, onPointerMove, onPointerUp, onPointerCancel, onLostPointerCapture, onWheel },
    drop: () => {
      tracked.current = null;
    },
  };
}
