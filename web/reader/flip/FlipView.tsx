// One page at a time, turned with a curl, a slide or a fade: drag and release physics, clicks, wheel and
// keys, and the canvases the pages are painted into. The host hands in the painter and the page; the view
// leads with its own front page and reports a turn only once the new page is on screen.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type WheelEvent as ReactWheelEvent } from "react";
import { flushSync } from "react-dom";
import { whenIdle, type BlockRange, type BookDocument, type LayoutOptions } from "../../formats";
import { themeOf } from "../../formats/paginate/themes";
import type { Mark } from "../../store/records";
import { useCurlRenderer, type CurlRendererFactory, type PageCurlRenderer } from "./curlRenderer";
import { frontLayerStyle, shadeStyle, shownEffect } from "./effects";
import { flipDurationMs } from "./flipSpeed";
import { canvasPixels, useDevicePixelRatio } from "./pixelRatio";
import { drawFitted, type PageImage } from "./paintPage";
import { useMarksOverlay, type SelectionLayer, type UseSelectionEngine } from "./selectionSeam";
import { StripCurl } from "./StripCurl";
import {
  animationAt,
  CANCEL_MS,
  CLICK_SLOP_PX,
  dragProgress,
  keyAction,
  mirror,
  pageBox,
  pressStep,
  releaseDecision,
  smoothVelocity,
  turnDurationMs,
  wheelStep,
  type Step,
} from "./turnMath";
import "./flip.css";
import { mark } from "../perfMarks";

export type FlipMode = "curl" | "slide" | "fade";
export type { PageImage };

export interface FlipViewProps {
  /** Unknown modes curl. */
  mode: FlipMode | string;
  pageCount: number;
  page: number;
  onPageChange(page: number): void;
  renderPage(page: number, width: number, height: number): Promise<PageImage>;
  boxW: number;
  boxH: number;
  aspect: number;
  stage?: { w: number; h: number };
  selectionMode?: boolean;
  tapToSelect?: boolean;
  vertical?: boolean;
  tapToFlip?: boolean;
  dragEnabled?: boolean;
  rtl?: boolean;
  doc?: BookDocument | null;
  marks?: Mark[];
  opts?: LayoutOptions;
  onSelection?(report: unknown): void;
  selectionApiRef?: { current: unknown };
  onHandlesChange?(...a: unknown[]): void;
  clearSelection?: number;
  highlight?: BlockRange | null;
  /** The selection engine hook; without one the overlay shows marks and the search hit only. Keep it fixed. */
  useSelectionEngine?: UseSelectionEngine;
  /** Makes the GPU curl renderer; without one (or when it yields null) the curl is drawn with CSS strips. */
  createCurlRenderer?: CurlRendererFactory;
}

type Phase = "idle" | "drag" | "flipping";

interface ViewState {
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

const NO_MARKS: Mark[] = [];
const DEFAULT_OPTS: LayoutOptions = { fontSize: 19, lineHeight: 1.9, fontFamily: "serif", theme: "paper" };

/** The neighbouring pages are painted ahead within this many ms even when the page is never idle. */
const NEIGHBOUR_IDLE_TIMEOUT = 500;

const now = () => performance.now();

export function FlipView(props: FlipViewProps): JSX.Element {
  const { mode, pageCount, page, renderPage, boxW, boxH, aspect, stage, selectionMode = false, vertical = false, rtl = false } = props;
  const doc = props.doc ?? null;
  const marks = props.marks ?? NO_MARKS;
  const opts = props.opts ?? DEFAULT_OPTS;
  const effect = shownEffect(String(mode), vertical);

  const ratio = useDevicePixelRatio();
  const box = pageBox(boxW, boxH, aspect, stage);
  const { scale, pw, ph } = canvasPixels(ratio, box.w, box.h);

  const live = useRef(props);
  live.current = props;
  const geo = useRef({ w: box.w, h: box.h, pw, ph, overflow: box.overflow, effect });
  geo.current = { w: box.w, h: box.h, pw, ph, overflow: box.overflow, effect };

  const stageRef = useRef<HTMLDivElement>(null);
  const frontRef = useRef<HTMLCanvasElement>(null);
  const backRef = useRef<HTMLCanvasElement>(null);
  const glRef = useRef<HTMLCanvasElement>(null);
  const overlayRef = useRef<HTMLCanvasElement>(null);

  const [view, setView] = useState<ViewState>({ phase: "idle", p: 0, dir: 1, hold: false, frontVersion: 0 });
  const vs = useRef(view);
  const update = useCallback((patch: Partial<ViewState>) => {
    vs.current = { ...vs.current, ...patch };
    setView(vs.current);
  }, []);

  /** The page the front canvas shows (or is about to); leads the `page` prop. */
  const front = useRef(-1);
  /** Every showing, turn and drag takes a new generation; work of an older one is dropped. */
  const gen = useRef(0);
  const raf = useRef(0);
  const tracked = useRef<Tracked | null>(null);
  const selPress = useRef<{ id: number; x: number; y: number; r: number; moved: boolean } | null>(null);
  const velocity = useRef(0);
  const lastMoveAt = useRef(0);
  const lastWheelAt = useRef(-Infinity);
  /** Bumped when the box, the canvas size or the painter changes: canvases painted before are stale. */
  const paintEpoch = useRef(0);
  const backHolds = useRef("");

  const renderer = useRef<PageCurlRenderer | null>(null);

  const useEngine = useRef(props.useSelectionEngine ?? useMarksOverlay).current;
  const getLayers = useCallback(
    (): SelectionLayer[] => [{ page: front.current, canvas: frontRef.current, overlay: overlayRef.current, w: geo.current.w, h: geo.current.h }],
    [],
  );
  const engine = useEngine({
    enabled: selectionMode,
    doc,
    opts,
    marks,
    getLayers,
    onSelection: props.onSelection,
    clearSignal: props.clearSelection ?? 0,
    highlight: props.highlight ?? null,
    dpr: scale,
    tapToSelect: props.tapToSelect ?? true,
  });
  const engineRef = useRef(engine);
  engineRef.current = engine;
  if (props.selectionApiRef) {
    props.selectionApiRef.current = { selectWordAt: engine.selectWordAt, extendTo: engine.extendTo, commitSelection: engine.commitSelection, loupeAt: engine.loupeAt };
  }
  useEffect(() => {
    live.current.onHandlesChange?.(engine.handles, engine.dragHandle);
  }, [engine.handles, engine.dragHandle]);

  const drawRenderer = useCallback(() => {
    const r = renderer.current;
    if (r?.alive()) r.draw({ p: vs.current.p, dir: vs.current.dir });
  }, []);

  const cancelAnimation = () => {
    if (raf.current) cancelAnimationFrame(raf.current);
    raf.current = 0;
  };

  /** Animates the progress from a to b; `done` runs only if no newer generation has started meanwhile. */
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

  /** Paints page `index` into a canvas; resolves false when generation `g` was superseded meanwhile. */
  const paintInto = async (which: "front" | "back", index: number, g: number): Promise<boolean> => {
    const L = live.current;
    const canvas = which === "front" ? frontRef.current : backRef.current;
    if (index < 0 || index >= L.pageCount || !canvas) return gen.current === g;
    const key = `${index}|${paintEpoch.current}`;
    try {
      if (which === "back" && backHolds.current === key) {
        // already there (a click commits the page its press painted)
      } else if (which === "front" && backHolds.current === key && backRef.current) {
        // finishing a turn: the back canvas already holds this page at this size
        canvas.getContext("2d")?.drawImage(backRef.current, 0, 0);
      } else {
        const img = await L.renderPage(index, geo.current.w, geo.current.h);
        if (gen.current !== g || key !== `${index}|${paintEpoch.current}`) return false;
        drawFitted(canvas, img);
        if (which === "back") backHolds.current = key;
      }
    } catch (err) {
      console.error("paint page failed", err);
      if (which === "back") backHolds.current = "";
    }
    if (renderer.current?.alive()) renderer.current.setPage(which, canvas);
    return gen.current === g;
  };

  const frontPainted = () => update({ frontVersion: vs.current.frontVersion + 1 });

  const redrawOverlay = () => engineRef.current.redraw();

  const show = (target: number) => {
    const g = ++gen.current;
    cancelAnimation();
    tracked.current = null;
    front.current = target;
    update({ phase: "idle" });
    engineRef.current.clear();
    void paintInto("front", target, g).then((current) => {
      if (!current) return;
      frontPainted();
      update({ p: 0, hold: false });
      redrawOverlay();
    });
  };

  const finishTurn = (target: number, g: number) => {
    void paintInto("front", target, g).then((current) => {
      if (!current) return;
      front.current = target;
      frontPainted();
      update({ p: 0, hold: false, phase: "idle" });
      redrawOverlay();
      mark("qm:turn:end");
      live.current.onPageChange(target);
    });
  };

  /** Runs the committed part of a turn: progress from `from` to 1, the hold, then the new front page. */
  const runTurn = (target: number, from: number, v: number, g: number) => {
    animate(from, 1, turnDurationMs(from, 1, v), g, () => {
      update({ hold: true });
      finishTurn(target, g);
    });
  };

  /** A turn by page step s from rest; false when it cannot start. */
  const animatedTurn = (s: Step): boolean => {
    const target = front.current + s;
    if (vs.current.phase !== "idle" || target < 0 || target >= live.current.pageCount) return false;
    const g = ++gen.current;
    mark("qm:turn:start");
    update({ dir: mirror(s, !!live.current.rtl), phase: "flipping", p: 0, hold: false });
    void paintInto("back", target, g).then((current) => {
      if (!current) return;
      mark("qm:turn:painted");
      runTurn(target, 0, 0, g);
    });
    return true;
  };

  const restAfterReturn = (g: number) => {
    if (gen.current !== g) return;
    update({ phase: "idle", p: 0 });
    void paintInto("front", front.current, g).then((current) => {
      if (current) frontPainted();
    });
  };

  const shown = useRef<{ page: number; w: number; h: number; pw: number; ph: number; renderPage: FlipViewProps["renderPage"] } | null>(null);
  // Unmounting drops every pending paint and animation; a remount (as development's strict mode does)
  // shows the page afresh. Declared before the showing effect so that it runs first.
  useEffect(() => {
    shown.current = null;
    return () => {
      gen.current++;
      cancelAnimation();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Showing a page: a one-page move from rest animates, the echo of our own turn does nothing, anything
  // else (another page, a new box, canvas size or painter) shows the page at once.
  useEffect(() => {
    const prev = shown.current;
    shown.current = { page, w: box.w, h: box.h, pw, ph, renderPage };
    const sameSurface = !!prev && prev.w === box.w && prev.h === box.h && prev.pw === pw && prev.ph === ph && prev.renderPage === renderPage;
    if (!sameSurface) {
      paintEpoch.current++;
      backHolds.current = "";
    }
    const step = page - front.current;
    if (sameSurface && (step === 1 || step === -1) && vs.current.phase === "idle") animatedTurn(step);
    else if (!(sameSurface && step === 0)) show(page);

    // keep the document's caches warm for the neighbouring pages
    const surfaceChanged = !prev || prev.w !== box.w || prev.h !== box.h || prev.renderPage !== renderPage;
    if (prev?.page === page && !surfaceChanged) return;
    const w = box.w;
    const h = box.h;
    return whenIdle(() => {
      for (const n of [page + 1, page - 1]) if (n >= 0 && n < live.current.pageCount) renderPage(n, w, h).catch(() => {});
    }, NEIGHBOUR_IDLE_TIMEOUT);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [page, box.w, box.h, pw, ph, renderPage]);

  // Keys on the window, bubbling, so that the reader's own capture-phase keys come first.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const target = e.target as HTMLElement | null;
      if (target?.isContentEditable) return;
      const action = keyAction(e.key, target?.tagName, !!live.current.rtl);
      if (!action) return;
      if (action.kind === "turn") {
        e.preventDefault();
        animatedTurn(action.step);
      } else {
        live.current.onPageChange(action.kind === "first" ? 0 : Math.max(0, live.current.pageCount - 1));
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const rendererAlive = useCurlRenderer({
    enabled: effect === "curl",
    factory: props.createCurlRenderer,
    renderer,
    canvas: glRef,
    front: frontRef,
    back: backRef,
    size: { w: box.w, h: box.h, pw, ph },
    progress: () => vs.current,
  });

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
    if (!(props.dragEnabled ?? true) || e.button !== 0 || tracked.current || vs.current.phase !== "idle") return;
    const r = axisPosition(e);
    const step = pressStep(r, rtl);
    const g = ++gen.current;
    tracked.current = { id: e.pointerId, x: e.clientX, y: e.clientY, r, step, moved: false, start: vertical ? e.clientY : e.clientX, gen: g };
    velocity.current = 0;
    lastMoveAt.current = now();
    try {
      e.currentTarget.setPointerCapture(e.pointerId);
    } catch {
      // capture is a nicety: moves over the stage still arrive
    }
    update({ dir: mirror(step, rtl), phase: "drag", p: 0, hold: false });
    const target = front.current + step;
    if (target >= 0 && target < pageCount) void paintInto("back", target, g);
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

  const onPointerUp = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (selectionMode) {
      const press = selPress.current;
      selPress.current = null;
      engine.handlers.onPointerUp(e);
      if (press && press.id === e.pointerId && !press.moved && (props.dragEnabled ?? true) && (props.tapToFlip ?? true)) animatedTurn(pressStep(press.r, rtl));
      return;
    }
    const t = tracked.current;
    if (!t || t.id !== e.pointerId || vs.current.phase !== "drag") return;
    tracked.current = null;
    const click = !t.moved;
    if (click && !(props.tapToFlip ?? true)) return update({ p: 0, phase: "idle" });
    const step = click ? t.step : mirror(vs.current.dir, rtl);
    const target = front.current + step;
    const decision = releaseDecision({ p: vs.current.p, v: velocity.current, click, targetInBook: target >= 0 && target < pageCount });
    if (decision.commit) {
      mark("qm:turn:start");
      update({ dir: mirror(step, rtl), phase: "flipping", p: decision.from });
      if (!click) return runTurn(target, decision.from, velocity.current, t.gen);
      void paintInto("back", target, t.gen).then((current) => {
        if (current) runTurn(target, 1, 0, t.gen);
      });
    } else if (click) {
      // toward a page outside the book: nothing was painted behind, so there is nothing to sweep back over
      update({ p: 0, phase: "idle" });
    } else {
      const from = vs.current.p;
      animate(from, 0, turnDurationMs(from, 0), t.gen, () => restAfterReturn(t.gen));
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
    animate(vs.current.p, 0, CANCEL_MS, t.gen, () => restAfterReturn(t.gen));
  };

  // Capture lost without a release (the window lost focus mid-drag, say): the drag must not stay stuck.
  const onLostCapture = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (!selectionMode) onPointerCancel(e);
  };

  const onWheel = (e: ReactWheelEvent<HTMLDivElement>) => {
    if (vs.current.phase !== "idle" || geo.current.overflow) return;
    const at = now();
    const step = wheelStep(e, geo.current, at, lastWheelAt.current);
    if (step && animatedTurn(step)) lastWheelAt.current = at;
  };

  const { phase, p, dir, hold } = view;
  // the strips stand in for the front canvas while the page is off its rest
  const strips = effect === "curl" && !rendererAlive && (phase !== "idle" || p > 0);
  const shade = shadeStyle(effect, vertical, p, dir);

  return (
    <div className="flip-root" data-mode={String(mode)} data-effect={effect} data-phase={phase} data-hold={hold ? "1" : "0"} data-select={selectionMode ? "on" : "off"}>
      <div
        ref={stageRef}
        className="flip-stage"
        style={{ width: box.w, height: box.h, background: themeOf(opts.theme).bg }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerCancel}
        onLostPointerCapture={onLostCapture}
        onWheel={onWheel}
      >
        <div className="flip-layer flip-back">
          <canvas ref={backRef} className="flip-canvas" width={pw} height={ph} />
        </div>
        <div className="flip-layer flip-front" style={frontLayerStyle(effect, vertical, p, dir)}>
          <canvas ref={frontRef} className="flip-canvas" width={pw} height={ph} style={strips ? { visibility: "hidden" } : undefined} />
          {effect === "curl" ? strips && <StripCurl source={frontRef.current} version={view.frontVersion} W={box.w} H={box.h} dir={dir} p={p} /> : <div className="flip-shade" style={shade ?? undefined} />}
        </div>
        {effect === "curl" && <canvas ref={glRef} className="flip-gl" data-on={rendererAlive ? "1" : "0"} width={pw} height={ph} />}
        <canvas ref={overlayRef} className="flip-overlay" width={pw} height={ph} style={p > 0 ? { visibility: "hidden" } : undefined} />
        <div className="flip-spine" />
      </div>
    </div>
  );
}
