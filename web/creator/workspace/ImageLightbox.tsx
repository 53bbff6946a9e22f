// The full-screen image viewer: zoom by wheel, keys and buttons, pan by dragging, previous and next.
// It is put straight into the page body, above every other layer.
import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import { createPortal } from "react-dom";
import { ESCAPE_DIALOG, useEscapeLayer } from "../../ui/keys";
import { drawnSize, stepZoom, type Size } from "./zoom";
import "./lightbox.css";

export interface ImageLightboxProps {
  src: string;
  alt?: string;
  onClose(): void;
  onPrev?: () => void;
  onNext?: () => void;
  /** 0-based position in a set. */
  index?: number;
  total?: number;
}

/** Above every dialog: Escape closes the lightbox first. */
const ESCAPE_LIGHTBOX = ESCAPE_DIALOG + 500;

/** Pointer travel (pixels) after which a press on the stage is a drag, not a click. */
const DRAG_SLOP = 4;

export function ImageLightbox({ src, alt = "", onClose, onPrev, onNext, index = 0, total = 0 }: ImageLightboxProps) {
  const [zoom, setZoom] = useState(1);
  const [natural, setNatural] = useState<Size | null>(null);
  const [failed, setFailed] = useState(false);
  const [stage, setStage] = useState<Size | null>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const drag = useRef<{ x: number; y: number; left: number; top: number; moved: boolean } | null>(null);
  const dragged = useRef(false);

  useEffect(() => {
    setZoom(1);
    setNatural(null);
    setFailed(false);
  }, [src]);

  useEffect(() => {
    const el = stageRef.current;
    if (!el) return;
    const measure = () => setStage({ w: el.clientWidth - 32, h: el.clientHeight - 32 });
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer?.observe(el);
    const wheel = (e: WheelEvent) => {
      e.preventDefault();
      if (e.deltaY) setZoom((z) => stepZoom(z, e.deltaY < 0 ? 1 : -1));
    };
    el.addEventListener("wheel", wheel, { passive: false });
    return () => {
      observer?.disconnect();
      el.removeEventListener("wheel", wheel);
    };
  }, []);

  useEscapeLayer(true, onClose, ESCAPE_LIGHTBOX);
  const keys = useRef({ onPrev, onNext });
  keys.current = { onPrev, onNext };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { onPrev: prev, onNext: next } = keys.current;
      if (e.key === "ArrowLeft" && prev) prev();
      else if (e.key === "ArrowRight" && next) next();
      else if (e.key === "+" || e.key === "=") setZoom((z) => stepZoom(z, 1));
      else if (e.key === "-" || e.key === "_") setZoom((z) => stepZoom(z, -1));
      else if (e.key === "0") setZoom(1);
      else return;
      // the keys are the lightbox's while it is open, not the page's underneath
      e.preventDefault();
      e.stopPropagation();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  const startDrag = (e: ReactMouseEvent) => {
    const el = stageRef.current;
    if (e.button !== 0 || !el) return;
    e.preventDefault();
    drag.current = { x: e.clientX, y: e.clientY, left: el.scrollLeft, top: el.scrollTop, moved: false };
    dragged.current = false;
  };
  const moveDrag = (e: ReactMouseEvent) => {
    const d = drag.current;
    const el = stageRef.current;
    if (!d || !el) return;
    const dx = e.clientX - d.x;
    const dy = e.clientY - d.y;
    if (Math.abs(dx) + Math.abs(dy) > DRAG_SLOP) d.moved = true;
    el.scrollLeft = d.left - dx;
    el.scrollTop = d.top - dy;
  };
  const endDrag = () => {
    if (drag.current?.moved) dragged.current = true;
    drag.current = null;
  };

  // a click on the stage outside the image closes, unless it ends a drag
  const onStageClick = useCallback(
    (e: ReactMouseEvent) => {
      const wasDrag = dragged.current;
      dragged.current = false;
      if (wasDrag) return;
      const target = e.target as HTMLElement;
      if (!target.closest(".lightbox-img, .lb-img-close, .lightbox-fail")) onClose();
    },
    [onClose],
  );

  const size = drawnSize(stage, natural, zoom);
  const imgStyle = size ? { width: size.w, height: size.h } : { maxWidth: stage ? stage.w : "100%", maxHeight: stage ? stage.h : "100%" };
  const hint = "滚轮 / +- 缩放 · 拖拽平移" + (onPrev || onNext ? " · ← → 切换" : "") + " · Esc 关闭";

  return createPortal(
    <div className="lightbox" role="dialog" aria-modal="true" aria-label={alt || "图片预览"} onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div className="lightbox-bar">
        <span className="lightbox-hint">{hint}</span>
        {total > 1 && (
          <span className="lb-count">
            {index + 1} / {total}
          </span>
        )}
        <span className="lightbox-zoom">
          <button type="button" className="lb-btn" aria-label="缩小" onClick={() => setZoom((z) => stepZoom(z, -1))}>
            −
          </button>
          <span className="lb-pct">{Math.round(zoom * 100)}%</span>
          <button type="button" className="lb-btn" aria-label="放大" onClick={() => setZoom((z) => stepZoom(z, 1))}>
            +
          </button>
          <button type="button" className="lb-btn" aria-label="复位" onClick={() => setZoom(1)}>
            复位
          </button>
        </span>
        <button type="button" className="lb-btn lb-close" aria-label="关闭" onClick={onClose}>
          ×
        </button>
      </div>
      <div className="lightbox-stage" ref={stageRef} onMouseDown={startDrag} onMouseMove={moveDrag} onMouseUp={endDrag} onMouseLeave={endDrag} onClick={onStageClick}>
        {failed ? (
          <div className="lightbox-fail">图片加载失败，请重试或重新生成预览</div>
        ) : (
          <div className="lightbox-frame">
            <img
              className="lightbox-img"
              src={src}
              alt={alt}
              draggable={false}
              style={imgStyle}
              onLoad={(e) => setNatural({ w: e.currentTarget.naturalWidth, h: e.currentTarget.naturalHeight })}
              onError={() => setFailed(true)}
            />
            <button type="button" className="lb-img-close" aria-label="关闭" onClick={onClose}>
              ×
            </button>
          </div>
        )}
      </div>
      {onPrev && (
        <button type="button" className="lb-nav lb-prev" aria-label="上一张" onClick={onPrev}>
          ‹
        </button>
      )}
      {onNext && (
        <button type="button" className="lb-nav lb-next" aria-label="下一张" onClick={onNext}>
          ›
        </button>
      )}
    </div>,
    document.body,
  );
}
