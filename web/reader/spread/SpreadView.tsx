// Two pages side by side like an open book, turned a spread at a time with a leaf lifted from one half:
// curled (GPU or CSS strips), slid or faded. Turns have a fixed length and no velocity; keys are not
// mirrored for right-to-left books, only the pairing and the leaf's direction are.
import { useCallback, useEffect, useRef, type PointerEvent as ReactPointerEvent, type WheelEvent as ReactWheelEvent } from "react";
import { LAYOUT_DEFAULTS, themeOf, type BlockRange, type BookDocument, type LayoutOptions } from "../../formats";
import type { Mark } from "../../store/records";
import { isComposingKey } from "../../ui/keys";
import {
  canvasPixels,
  CLICK_SLOP_PX,
  keyAction,
  paintAhead,
  StripCurl,
  useDevicePixelRatio,
  useViewSelection,
  wheelStep,
  type CurlRendererFactory,
  type PageCurlRenderer,
  type PagePainter,
  type SelectionApi,
  type SelectionLayer,
  type SelectionReport,
  type Step,
  type UseSelectionEngine,
} from "../flip";
import { useCurlRenderer } from "../flip/curlRenderer";
import { useTurnMotion } from "../flip/turnMotion";
import { lastSpread, leafDirection, leafStyle, spreadCommits, spreadDragProgress, spreadPageSize, spreadPair, spreadTarget, SPREAD_MAX_ANGLE, type SpreadEffect } from "./spreadMath";
import { useSpreadTurns } from "./useSpreadTurns";
import "./spread.css";

export interface SpreadViewProps {
  mode: SpreadEffect | (string & {});
  pageCount: number;
  /** The spread's first page; the host passes an even index. */
  page: number;
  onPageChange(page: number): void;
  renderPage: PagePainter;
  boxW: number;
  boxH: number;
  aspect: number;
  /** One page's size; when absent, as tall as two pages side by side allow. */
  pageSize?: { w: number; h: number };
  /** Reader theme key: its ground fills every page canvas. */
  theme: string;
  selectionMode?: boolean;
  tapToSelect?: boolean;
  rtl?: boolean;
  doc?: BookDocument | null;
  marks?: Mark[];
  opts?: LayoutOptions;
  onSelection?(report: SelectionReport): void;
  selectionApiRef?: { current: SelectionApi | null };
  clearSelection?: number;
  highlight?: BlockRange | null;
  useSelectionEngine?: UseSelectionEngine;
  createCurlRenderer?: CurlRendererFactory;
}

interface Press {
  id: number;
  x: number;
  y: number;
  s: Step;
  moved: boolean;
  gen: number;
}

export function SpreadView(props: SpreadViewProps): JSX.Element {
  const { pageCount, page, renderPage, boxW, boxH, aspect, theme, selectionMode = false, rtl = false } = props;
  const mode: SpreadEffect = props.mode === "slide" || props.mode === "fade" ? (props.mode as SpreadEffect) : "curl";
  const opts = props.opts ?? LAYOUT_DEFAULTS;
  const ground = themeOf(theme).bg;
  const ratio = useDevicePixelRatio();
  const size = spreadPageSize(boxW, boxH, aspect, props.pageSize);
  const { scale, pw, ph } = canvasPixels(ratio, size.w, size.h);

  const live = useRef(props);
  live.current = props;
  const geo = useRef({ ...size, ground });
  geo.current = { ...size, ground };

  const spreadRef = useRef<HTMLDivElement>(null);
  const leftRef = useRef<HTMLCanvasElement>(null);
  const rightRef = useRef<HTMLCanvasElement>(null);
  const leftOverlay = useRef<HTMLCanvasElement>(null);
  const rightOverlay = useRef<HTMLCanvasElement>(null);
  const leafRef = useRef<HTMLCanvasElement>(null);
  const glRef = useRef<HTMLCanvasElement>(null);
  const renderer = useRef<PageCurlRenderer | null>(null);
  const motion = useTurnMotion(renderer);

  const shownRef = useRef(-1);
  const getLayers = useCallback((): SelectionLayer[] => {
    const pair = spreadPair(shownRef.current, !!live.current.rtl);
    const { w, h } = geo.current;
    return [
      { page: pair.left, canvas: leftRef.current, overlay: leftOverlay.current, w, h },
      { page: pair.right, canvas: rightRef.current, overlay: rightOverlay.current, w, h },
    ];
  }, []);
  const { engine, engineRef } = useViewSelection({ ...props, opts }, getLayers, scale);

  const turns = useSpreadTurns({
    motion,
    canvases: { left: leftRef, right: rightRef, leaf: leafRef },
    renderer,
    host: () => ({
      renderPage: live.current.renderPage,
      pageCount: live.current.pageCount,
      rtl: !!live.current.rtl,
      ground: geo.current.ground,
      w: geo.current.w,
      h: geo.current.h,
      onPageChange: (p) => live.current.onPageChange(p),
    }),
    selection: () => ({ clear: () => engineRef.current.clear(), redraw: () => engineRef.current.redraw() }),
    onLeafPainted: () => motion.update({ frontVersion: motion.vs.current.frontVersion + 1 }),
  });
  shownRef.current = turns.shown.current;

  useEffect(
    () => () => {
      turns.begin();
      motion.cancelAnimation();
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );

  // Showing a spread: on any change of the page, the direction, the canvases or the painting. A new painter
  // alone (a layout completing) during a turn leaves the turn going: the spread it lands on is shown with the
  // new painter, and a drag let go short of turning paints its spread again with it.
  const shownView = useRef("");
  useEffect(() => {
    const view = [page, rtl, pw, ph, size.w, size.h, theme].join("|");
    if (view !== shownView.current || motion.vs.current.phase === "idle") {
      press.current = null;
      turns.show(page);
      shownRef.current = page;
      shownView.current = view;
    }
    // both halves of the next spread, then of the one before: what a turn either way shows
    return paintAhead(
      [
        [page + 2, page + 3],
        [page - 2, page - 1],
      ],
      live.current.pageCount,
      renderPage,
      size.w,
      size.h,
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [page, rtl, pw, ph, renderPage, pageCount, size.w, size.h, theme]);

  const rendererAlive = useCurlRenderer({
    enabled: mode === "curl",
    factory: props.createCurlRenderer,
    renderer,
    canvas: glRef,
    front: leafRef,
    back: rightRef,
    size: { w: size.w, h: size.h, pw, ph },
    progress: () => motion.vs.current,
  });

  // ---- keys (not mirrored), wheel and pointer
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const target = e.target as HTMLElement | null;
      if (target?.isContentEditable || isComposingKey(e)) return;
      const action = keyAction(e.key, target?.tagName, false);
      if (!action) return;
      if (action.kind === "turn") {
        e.preventDefault();
        turns.turn(action.step);
      } else live.current.onPageChange(action.kind === "first" ? 0 : lastSpread(live.current.pageCount));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const press = useRef<Press | null>(null);
  const lastWheelAt = useRef(-Infinity);
  const stepAt = (clientX: number): Step => {
    const r = spreadRef.current!.getBoundingClientRect();
    return clientX - r.left < r.width / 2 ? -1 : 1;
  };
  const movedFar = (t: { x: number; y: number }, e: { clientX: number; clientY: number }) => Math.abs(e.clientX - t.x) > CLICK_SLOP_PX || Math.abs(e.clientY - t.y) > CLICK_SLOP_PX;

  const onPointerDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (selectionMode) {
      press.current = { id: e.pointerId, x: e.clientX, y: e.clientY, s: stepAt(e.clientX), moved: false, gen: motion.gen.current };
      engine.handlers.onPointerDown(e);
      return;
    }
    if (e.button !== 0 || press.current || motion.vs.current.phase !== "idle") return;
    const s = stepAt(e.clientX);
    const g = turns.begin();
    press.current = { id: e.pointerId, x: e.clientX, y: e.clientY, s, moved: false, gen: g };
    e.currentTarget.setPointerCapture?.(e.pointerId);
    turns.leafReady.current = false;
    motion.update({ dir: leafDirection(s, rtl), phase: "drag", p: 0 });
    if (spreadTarget(turns.shown.current, s, pageCount) !== null) void turns.prepare(s, g);
    else void turns.prepareLeafOnly(s, g);
  };

  const onPointerMove = (e: ReactPointerEvent<HTMLDivElement>) => {
    const t = press.current;
    if (selectionMode) {
      if (t && t.id === e.pointerId && movedFar(t, e)) t.moved = true;
      engine.handlers.onPointerMove(e);
      return;
    }
    if (!t || t.id !== e.pointerId || motion.vs.current.phase !== "drag") return;
    if (movedFar(t, e)) t.moved = true;
    motion.update({ p: spreadDragProgress(e.clientX - t.x, geo.current.w, motion.vs.current.dir) });
    motion.drawRenderer();
  };

  const onPointerUp = (e: ReactPointerEvent<HTMLDivElement>) => {
    const t = press.current;
    if (selectionMode) {
      press.current = null;
      engine.handlers.onPointerUp(e);
      if (t && t.id === e.pointerId && !t.moved) turns.turn(t.s);
      return;
    }
    if (!t || t.id !== e.pointerId || motion.vs.current.phase !== "drag") return;
    press.current = null;
    const target = spreadTarget(turns.shown.current, t.s, pageCount);
    if (spreadCommits(!t.moved, motion.vs.current.p, target !== null)) turns.commit(target!, t.gen);
    else turns.returnToRest(t.gen);
  };

  const onPointerCancel = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (selectionMode) {
      const t = press.current;
      press.current = null;
      engine.handlers.onPointerCancel(e);
      if (t && t.id === e.pointerId && !t.moved) turns.turn(t.s);
      return;
    }
    onPointerUp(e);
  };

  const onWheel = (e: ReactWheelEvent<HTMLDivElement>) => {
    if (motion.vs.current.phase !== "idle" || size.overflow) return;
    const at = performance.now();
    const step = wheelStep(e, { w: size.w, h: size.h }, at, lastWheelAt.current);
    if (step && turns.turn(step)) lastWheelAt.current = at;
  };

  const { phase, p, dir, frontVersion } = motion.view;
  const leafShown = phase !== "idle" && turns.leafReady.current;
  const look = leafStyle(mode, p, dir, leafShown);
  const strips = mode === "curl" && !rendererAlive && leafShown;
  const half = dir === -1 ? "sp-on-left" : "sp-on-right";

  return (
    <div className="spread-root" data-mode={mode} data-phase={phase} data-select={selectionMode ? "on" : "off"} data-moving={phase !== "idle" ? "1" : "0"} data-leaf={leafShown ? "1" : "0"}>
      <div
        ref={spreadRef}
        className="spread"
        style={{ width: size.w * 2, height: size.h, background: ground }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerCancel}
        onWheel={onWheel}
      >
        <div className="sp-half sp-left">
          <canvas ref={leftRef} className="sp-canvas" width={pw} height={ph} />
          <canvas ref={leftOverlay} className="sp-overlay" width={pw} height={ph} />
        </div>
        <div className="sp-half sp-right">
          <canvas ref={rightRef} className="sp-canvas" width={pw} height={ph} />
          <canvas ref={rightOverlay} className="sp-overlay" width={pw} height={ph} />
        </div>
        <div className="sp-gutter" />
        <div className={`sp-leaf ${half}`} style={look.leaf}>
          <canvas ref={leafRef} className="sp-canvas" width={pw} height={ph} style={mode === "curl" ? { visibility: "hidden" } : undefined} />
          {mode === "curl" ? (
            strips && <StripCurl source={leafRef.current} version={frontVersion} W={size.w} H={size.h} dir={dir} p={p} maxAngle={SPREAD_MAX_ANGLE} />
          ) : (
            <div className="sp-shade" style={look.shade ?? undefined} />
          )}
        </div>
        {mode === "curl" && <canvas ref={glRef} className={`sp-gl ${half}`} data-on={rendererAlive ? "1" : "0"} width={pw} height={ph} />}
      </div>
    </div>
  );
}
