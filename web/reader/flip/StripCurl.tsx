// The curl drawn with CSS: the front page's snapshot cut into strips that turn in 3D.
import { curlShade, curlShadeOpacity } from "./effects";
import { curlStrips, FLIP_MAX_ANGLE } from "./curlStrips";
import type { Step } from "./turnMath";

/** Each strip reaches this far under its neighbour, so no hairline of the page beneath shows at the joins. */
const STRIP_OVERLAP_PX = 1;

export function StripCurl(props: { url: string; W: number; H: number; dir: Step; p: number; maxAngle?: number }) {
  const { url, W, H, dir, p } = props;
  const size = `${W}px ${H}px`;
  const shade = curlShade(dir);
  const opacity = curlShadeOpacity(p);
  return (
    <>
      {curlStrips(W, dir, p, props.maxAngle ?? FLIP_MAX_ANGLE).map((s, i) => {
        const position = `${-s.sliceX}px 0`;
        return (
          <div
            key={i}
            className="sp-strip"
            style={{
              left: s.left,
              width: s.width + STRIP_OVERLAP_PX,
              height: H,
              transformOrigin: `${s.origin} center`,
              transform: `rotateY(${s.angle}deg)`,
              backgroundImage: `url("${url}")`,
              backgroundSize: size,
              backgroundPosition: position,
            }}
          >
            <div className="sp-strip-shade" style={{ backgroundImage: shade, backgroundSize: size, backgroundPosition: position, opacity }} />
          </div>
        );
      })}
    </>
  );
}
