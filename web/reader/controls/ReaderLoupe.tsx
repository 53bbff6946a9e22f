// The magnifier above the finger while a long press selects text: the page canvas under the finger,
// 1.9 times larger, in a 112 px circle. Its owner shows and hides it through a reference.
import { forwardRef, useImperativeHandle, useRef } from "react";
import type { LoupeSource } from "../marks";

export const LOUPE_SIZE = 112;
export const LOUPE_ZOOM = 1.9;
export const LOUPE_GAP = 30;
const MAX_RATIO = 2.5;

export interface ReaderLoupeHandle {
  show(x: number, y: number, source: LoupeSource | null): void;
  hide(): void;
}

/** Where the loupe sits for a finger at (x, y): above it, or below it near the top; inside the window. */
export function loupePosition(x: number, y: number, windowWidth: number | undefined): { left: number; top: number } {
  const above = y - LOUPE_SIZE - LOUPE_GAP;
  const top = above > 8 ? above : y + LOUPE_GAP;
  const w = windowWidth && windowWidth > 0 ? windowWidth : LOUPE_SIZE;
  const left = Math.min(Math.max(x - LOUPE_SIZE / 2, 6), w - LOUPE_SIZE - 6);
  return { left: Math.round(left), top: Math.round(top) };
}

/** The square of the source canvas the loupe shows, in canvas pixels, kept inside the canvas. */
export function loupeSourceSquare(source: LoupeSource): { sx: number; sy: number; s: number } {
  const s = (LOUPE_SIZE / LOUPE_ZOOM) * source.ratio;
  const clamp = (v: number, size: number) => Math.max(0, Math.min(v, size - s));
  return { sx: clamp(source.px - s / 2, source.src.width), sy: clamp(source.py - s / 2, source.src.height), s };
}

export const ReaderLoupe = forwardRef<ReaderLoupeHandle>(function ReaderLoupe(_props, ref) {
  const box = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  useImperativeHandle(ref, () => {
    const hide = () => {
      if (box.current) box.current.style.opacity = "0";
    };
    return {
      hide,
      show(x, y, source) {
        const el = box.current;
        const c = canvas.current;
        if (!el || !c || !source) return hide();
        const r = Math.min(MAX_RATIO, typeof window !== "undefined" ? window.devicePixelRatio || 1 : 1);
        const px = Math.round(LOUPE_SIZE * r);
        try {
          if (c.width !== px) c.width = px;
          if (c.height !== px) c.height = px;
          const ctx = c.getContext("2d");
          if (!ctx) return hide();
          ctx.setTransform(1, 0, 0, 1, 0, 0);
          ctx.clearRect(0, 0, px, px);
          ctx.imageSmoothingEnabled = true;
          ctx.imageSmoothingQuality = "high";
          const { sx, sy, s } = loupeSourceSquare(source);
          ctx.drawImage(source.src, sx, sy, s, s, 0, 0, px, px);
        } catch {
          return hide();
        }
        const { left, top } = loupePosition(x, y, typeof window !== "undefined" ? window.innerWidth : undefined);
        el.style.transform = `translate3d(${left}px, ${top}px, 0)`;
        el.style.opacity = "1";
      },
    };
  }, []);
  return (
    <div ref={box} className="rd-loupe" style={{ opacity: 0 }} aria-hidden="true">
      <canvas ref={canvas} />
      <span className="rd-loupe-caret" />
    </div>
  );
});
