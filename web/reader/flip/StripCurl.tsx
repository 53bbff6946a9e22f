// The curl drawn with CSS: the front page cut into strips that turn in 3D. Each strip holds its slice of
// the front canvas, copied canvas to canvas when the strips appear, so no image is ever encoded.
import { useLayoutEffect, useRef } from "react";
import { curlShade, curlShadeOpacity } from "./effects";
import { curlStrips, FLIP_MAX_ANGLE, STRIP_COUNT } from "./curlStrips";
import type { Step } from "./turnMath";

/** Each strip reaches this far under its neighbour, so no hairline of the page beneath shows at the joins. */
const STRIP_OVERLAP_PX = 1;

export interface StripCurlProps {
  /** The page being turned; its pixels are copied into the strips. */
  source: HTMLCanvasElement | null;
  /** Changes whenever the source is repainted. */
  version: number;
  W: number;
  H: number;
  dir: Step;
  p: number;
  maxAngle?: number;
}

export function StripCurl({ source, version, W, H, dir, p, maxAngle = FLIP_MAX_ANGLE }: StripCurlProps) {
  const slices = useRef<(HTMLCanvasElement | null)[]>([]);
  const k = source && W > 0 ? source.width / W : 1; // source pixels per CSS pixel
  const sliceW = W / STRIP_COUNT;
  const pixelW = Math.max(1, Math.ceil((sliceW + STRIP_OVERLAP_PX) * k));
  const pixelH = Math.max(1, source?.height ?? Math.round(H));

  const strips = curlStrips(W, dir, p, maxAngle);
  const reversed = dir === -1;
  useLayoutEffect(() => {
    if (!source) return;
    for (let i = 0; i < STRIP_COUNT; i++) {
      const canvas = slices.current[i];
      const ctx = canvas?.getContext("2d");
      if (!canvas || !ctx) continue;
      const sx = Math.round((reversed ? W - (i + 1) * sliceW : i * sliceW) * k);
      const sw = Math.min(canvas.width, source.width - sx);
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      if (sw > 0) ctx.drawImage(source, sx, 0, sw, source.height, 0, 0, sw, canvas.height);
    }
  }, [source, version, reversed, W, sliceW, k, pixelW, pixelH]);

  const shade = curlShade(dir);
  const opacity = curlShadeOpacity(p);
  const size = `${W}px ${H}px`;
  return (
    <>
      {strips.map((s, i) => (
        <div
          key={i}
          className="sp-strip"
          style={{ left: s.left, width: s.width + STRIP_OVERLAP_PX, height: H, transformOrigin: `${s.origin} center`, transform: `rotateY(${s.angle}deg)` }}
        >
          <canvas
            ref={(el) => {
              slices.current[i] = el;
            }}
            className="sp-strip-img"
            width={pixelW}
            height={pixelH}
            style={{ width: pixelW / k, height: H }}
          />
          <div className="sp-strip-shade" style={{ backgroundImage: shade, backgroundSize: size, backgroundPosition: `${-s.sliceX}px 0`, opacity }} />
        </div>
      ))}
    </>
  );
}
