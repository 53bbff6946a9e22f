// The page curl's fragment shader (curlShader.ts) written out in TypeScript: the fold's geometry and the
// colour of one pixel. Tests hold the shader to it; change both together.

export type Rgb = [number, number, number];
/** A page as the shader samples it: colour at texture coordinate (u, v), channels 0..1. */
export type Sampler = (u: number, v: number) => Rgb;

export interface CurlUniforms {
  tilt: number;
  rmax: number;
  shadow: number;
  hilite: number;
  wrap: number;
  ghost: number;
}

export const CURL_FULL: CurlUniforms = { tilt: 0.045, rmax: 0.092, shadow: 0.4, hilite: 0.26, wrap: 0.38, ghost: 0.03 };
/** Slow machines drop the highlight's strength and the wrap of the print round the curl. */
export const CURL_DEGRADED: CurlUniforms = { ...CURL_FULL, hilite: 0.08, wrap: 0 };

const PI = 3.141592653589793;
const clamp = (x: number, lo = 0, hi = 1) => Math.min(hi, Math.max(lo, x));

/** Where the fold lies on the row at v for progress p: fold line f, curl radius R, flat turned length K. */
export function curlFold(p: number, v: number, tilt = CURL_FULL.tilt, rmax = CURL_FULL.rmax): { f: number; R: number; K: number } {
  const f0 = 1 - p;
  const s = p <= 0 || p >= 1 ? 0 : Math.sin(PI * p);
  const f = f0 + tilt * s * (0.5 - v);
  const L = 1 - f0;
  const R = Math.min(rmax * s, (L / PI) * 0.92);
  return { f, R, K: Math.max(0, L - PI * R) };
}

const mix = (a: Rgb, b: Rgb, t: number): Rgb => [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t];
const scale = (a: Rgb, k: number): Rgb => [a[0] * k, a[1] * k, a[2] * k];
const norm = (x: number, y: number, z: number): [number, number, number] => {
  const l = Math.hypot(x, y, z);
  return [x / l, y / l, z / l];
};
const LD = norm(-0.34, 0.24, 0.91);
const HV = norm(LD[0], LD[1], LD[2] + 1);

/** The colour the shader gives the pixel at (u, v) for progress p, mirrored for direction −1. */
export function curlPixel(front: Sampler, back: Sampler, u: number, v: number, p: number, mirrored: boolean, k: CurlUniforms = CURL_FULL): Rgb {
  const a = front(0.006, 0.02);
  const b = front(0.006, 0.98);
  const c = front(0.5, 0.006);
  const paper: Rgb = [Math.max(a[0], b[0], c[0]), Math.max(a[1], b[1], c[1]), Math.max(a[2], b[2], c[2])];
  const x = mirrored ? 1 - u : u;
  const { f, R, K } = curlFold(p, v, k.tilt, k.rmax);

  let layer: "uncovered" | "front" | "back" | "curl" = "uncovered";
  let height = -1;
  if (x <= f) {
    layer = "front";
    height = 0;
  }
  if (x >= f - K && x <= f) {
    layer = "back";
    height = 2 * R;
  }
  let theta = 0;
  if (R > 0.0001) {
    const w = (x - f) / R;
    if (w >= 0 && w <= 1) {
      const t = PI - Math.asin(w);
      if (R * (1 - Math.cos(t)) > height) {
        layer = "curl";
        theta = t;
      }
    }
  }

  let color: Rgb;
  if (layer === "uncovered") color = back(u, v);
  else if (layer === "front") color = front(u, v);
  else if (layer === "curl") {
    const nz = -Math.cos(theta);
    const nx = mirrored ? -Math.sin(theta) : Math.sin(theta);
    const wrap = (1 - Math.min(1, Math.abs(nz) / 0.6)) ** 1.6 * k.wrap;
    let m = clamp(f + R * theta);
    if (mirrored) m = 1 - m;
    const base = mix(paper, front(m, v), wrap);
    const diffuse = 0.66 + 0.34 * Math.max(nx * LD[0] + nz * LD[2], 0);
    const luma = paper[0] * 0.299 + paper[1] * 0.587 + paper[2] * 0.114;
    const spec = k.hilite * Math.max(nx * HV[0] + nz * HV[2], 0) ** 18 * (0.3 + 0.7 * luma);
    color = [clamp(base[0] * diffuse + spec), clamp(base[1] * diffuse + spec), clamp(base[2] * diffuse + spec)];
  } else {
    const shade = clamp((f - x) / Math.max(K, 0.0001));
    color = scale(mix(paper, front(1 - u, v), k.ghost), 0.985 - 0.07 * shade);
  }

  if (R > 0.0001) {
    const e = f + R;
    if (x >= e) color = scale(color, 1 - Math.exp((-1.9 * (x - e)) / 0.13) * k.shadow);
    color = scale(color, 1 - 0.22 * Math.exp(-Math.abs(x - e) / 0.008));
    if (K > 0.002) {
      const g = f - K;
      color = scale(color, 1 - 0.55 * Math.exp(-Math.abs(x - g) / 0.0035));
      if (x < g) color = scale(color, 1 - 0.26 * Math.exp((-2.6 * (g - x)) / 0.045));
    }
  }
  return color;
}

/**
 * Samples an RGBA image of w × h pixels as WebGL does with LINEAR filtering and CLAMP_TO_EDGE: texel
 * centres at (i + 0.5) / w, bilinear in between.
 */
export function bilinearSampler(data: ArrayLike<number>, w: number, h: number): Sampler {
  const at = (x: number, y: number, ch: number) => data[(Math.min(h - 1, Math.max(0, y)) * w + Math.min(w - 1, Math.max(0, x))) * 4 + ch] / 255;
  return (u, v) => {
    const fx = u * w - 0.5;
    const fy = v * h - 0.5;
    const x0 = Math.floor(fx);
    const y0 = Math.floor(fy);
    const tx = fx - x0;
    const ty = fy - y0;
    const out: Rgb = [0, 0, 0];
    for (let ch = 0; ch < 3; ch++) {
      const top = at(x0, y0, ch) * (1 - tx) + at(x0 + 1, y0, ch) * tx;
      const bottom = at(x0, y0 + 1, ch) * (1 - tx) + at(x0 + 1, y0 + 1, ch) * tx;
      out[ch] = top * (1 - ty) + bottom * ty;
    }
    return out;
  };
}
