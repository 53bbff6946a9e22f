// One page at a time, turned with a curl, a slide or a fade. The host hands in the painter and the page;
// the view leads with its own front page and reports a turn only once the new page is on screen. The
// canvases' paints, the turn's motion, the turns themselves and pointer and key input live beside this file.
import { useCallback, useEffect, useRef } from "react";
import { LAYOUT_DEFAULTS, themeOf, type LayoutOptions } from "../../formats";
import type { Mark } from "../../store/records";
import { useCurlRenderer, type PageCurlRenderer } from "./curlRenderer";
import { frontLayerStyle, shadeStyle, shownEffect } from "./effects";
import type { FlipViewProps, PagePainter } from "./flipProps";
import { useFlipPointer } from "./flipPointer";
import { usePageCanvases } from "./pageCanvases";
import { paintAhead } from "./paintAhead";
import { useTurns, type Turns } from "./pageTurns";
import { canvasPixels, useDevicePixelRatio } from "./pixelRatio";
import { useViewSelection, type SelectionLayer } from "./selectionSeam";
import { StripCurl } from "./StripCurl";
import { pageBox } from "./turnMath";
import { useTurnMotion } from "./turnMotion";
import { useTurnKeys } from "./useTurnKeys";
import "./flip.css";

export type { FlipMode, FlipViewProps, PagePainter, SelectionApi, SelectionReport } from "./flipProps";
export type { PageImage } from "./paintPage";

const NO_MARKS: Mark[] = [];
const DEFAULT_OPTS: LayoutOptions = LAYOUT_DEFAULTS;
/** The neighbouring pages are painted ahead within this many ms even when the page is never idle. */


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
  const geo = useRef({ w: box.w, h: box.h, overflow: box.overflow });
  geo.current = { w: box.w, h: box.h, overflow: box.overflow };

  const stageRef = useRef<HTMLDivElement>(null);
  const frontRef = useRef<HTMLCanvasElement>(null);
  const backRef = useRef<HTMLCanvasElement>(null);
  const glRef = useRef<HTMLCanvasElement>(null);
  const overlayRef = useRef<HTMLCanvasElement>(null);
  const renderer = useRef<PageCurlRenderer | null>(null);

  const motion = useTurnMotion(renderer);
  const canvases = usePageCanvases({
    front: frontRef,
    back: backRef,
    renderer,
    current: () => ({ renderPage: live.current.renderPage, pageCount: live.current.pageCount, w: geo.current.w, h: geo.current.h }),
  });
  const dropPress = useRef(() => {});

  const turnsRef = useRef<Turns | null>(null);
  const getLayers = useCallback(
    (): SelectionLayer[] => [{ page: turnsRef.current?.front.current ?? -1, canvas: frontRef.current, overlay: overlayRef.current, w: geo.current.w, h: geo.current.h }],
    [],
  );
  const { engine, engineRef } = useViewSelection({ ...props, doc, marks, opts }, getLayers, scale);
  useEffect(() => {
    live.current.onHandlesChange?.(engine.handles, engine.dragHandle);
  }, [engine.handles, engine.dragHandle]);

  const turns = useTurns({
    motion,
    canvases,
    host: () => ({ pageCount: live.current.pageCount, rtl: !!live.current.rtl, onPageChange: (p) => live.current.onPageChange(p) }),
    dropPress: () => dropPress.current(),
    selection: () => ({ clear: () => engineRef.current.clear(), redraw: () => engineRef.current.redraw() }),
  });
  turnsRef.current = turns;

  /** A new painter came while a page was turning: repaint once the view is at rest. */
  const repaintAtRest = useRef(false);
  const shown = useRef<{ page: number; w: number; h: number; pw: number; ph: number; renderPage: PagePainter; paintable: boolean } | null>(null);
  // Unmounting drops every pending paint and animation; a remount (as development's strict mode does)
  // shows the page afresh. Declared before the showing effect so that it runs first.
  useEffect(() => {
    shown.current = null;
    return () => {
      turns.begin();
      motion.cancelAnimation();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Showing a page: a one-page move from rest animates, the echo of our own turn does nothing, anything
  // else (another page, a new box, canvas size or painter) shows the page at once.
  useEffect(() => {
    const prev = shown.current;
    // a page past the known count cannot be painted yet: it is shown again once the count reaches it
    const paintable = page < pageCount;
    shown.current = { page, w: box.w, h: box.h, pw, ph, renderPage, paintable };
    const sameBox = !!prev && prev.w === box.w && prev.h === box.h && prev.pw === pw && prev.ph === ph;
    const sameSurface = sameBox && prev.renderPage === renderPage;
    const step = page - turns.front.current;
    if (sameBox && !sameSurface && prev.page === page && motion.vs.current.phase !== "idle") {
      // Only the painter changed (the layout completed, or the theme) while a page turns: the turn goes
      // on, and the page it comes to rest on is painted afresh.
      repaintAtRest.current = true;
    } else {
      if (!sameSurface) canvases.invalidate();
      if (sameSurface && (step === 1 || step === -1) && motion.vs.current.phase === "idle") turns.animatedTurn(step);
      else if (!(sameSurface && step === 0) || (paintable && !prev.paintable)) turns.show(page);
    }

    // keep the document's caches warm for the neighbouring pages
    const surfaceChanged = !prev || prev.w !== box.w || prev.h !== box.h || prev.renderPage !== renderPage;
    if (prev?.page === page && !surfaceChanged) return;
    const w = box.w;
    const h = box.h;
    return paintAhead([[page + 1], [page - 1]], live.current.pageCount, renderPage, w, h);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [page, box.w, box.h, pw, ph, renderPage, page < pageCount]);

  useTurnKeys({ rtl, pageCount, animatedTurn: turns.animatedTurn, onPageChange: (p) => live.current.onPageChange(p) });

  const rendererAlive = useCurlRenderer({
    enabled: effect === "curl",
    factory: props.createCurlRenderer,
    renderer,
    canvas: glRef,
    front: frontRef,
    back: backRef,
    size: { w: box.w, h: box.h, pw, ph },
    progress: () => motion.vs.current,
  });

  const pointer = useFlipPointer({
    stageRef,
    motion,
    turns,
    canvases,
    engine,
    selectionMode,
    vertical,
    rtl,
    pageCount,
    dragEnabled: props.dragEnabled ?? true,
    tapToFlip: props.tapToFlip ?? true,
    overflow: () => geo.current.overflow,
    box: () => geo.current,
  });
  dropPress.current = pointer.drop;

  const { phase, p, dir, hold } = motion.view;
  useEffect(() => {
    if (phase !== "idle" || !repaintAtRest.current) return;
    repaintAtRest.current = false;
    canvases.invalidate();
    turns.show(turns.front.current);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [phase]);
  // the strips stand in for the front canvas while the page is off its rest
  const moving = phase !== "idle" || p > 0;
  const strips = effect === "curl" && !rendererAlive && moving;
  const shade = shadeStyle(effect, vertical, p, dir);

  return (
    <div className="flip-root" data-mode={String(mode)} data-effect={effect} data-phase={phase} data-hold={hold ? "1" : "0"} data-moving={moving ? "1" : "0"} data-select={selectionMode ? "on" : "off"}>
      <div ref={stageRef} className="flip-stage" style={{ width: box.w, height: box.h, background: themeOf(opts.theme).bg }} {...pointer.handlers}>
        <div className="flip-layer flip-back">
          <canvas ref={backRef} className="flip-canvas" width={pw} height={ph} />
        </div>
        <div className="flip-layer flip-front" style={frontLayerStyle(effect, vertical, p, dir, moving)}>
          <canvas ref={frontRef} className="flip-canvas" width={pw} height={ph} style={strips ? { visibility: "hidden" } : undefined} />
          {effect === "curl" ? strips && <StripCurl source={frontRef.current} version={motion.view.frontVersion} W={box.w} H={box.h} dir={dir} p={p} /> : <div className="flip-shade" style={shade ?? undefined} />}
        </div>
        {effect === "curl" && <canvas ref={glRef} className="flip-gl" data-on={rendererAlive ? "1" : "0"} width={pw} height={ph} />}
        <canvas ref={overlayRef} className="flip-overlay" width={pw} height={ph} style={p > 0 ? { visibility: "hidden" } : undefined} />
        <div className="flip-spine" />
      </div>
    </div>
  );
}
