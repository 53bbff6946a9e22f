// Test-only page (never part of the app's build): the WebGL page curl over synthetic pages, read back
// pixel by pixel and held to the shader's TypeScript reference, driven through `window.curl`.
import { bilinearSampler, curlPixel, CURL_DEGRADED, CURL_FULL } from "../../../reader/flip/curlReference";
import { WebGLCurlRenderer } from "../../../reader/flip/webglCurl";

const SIZE = 256;

function page(fill: string, rim: string | null): HTMLCanvasElement {
  const c = document.createElement("canvas");
  c.width = SIZE;
  c.height = SIZE;
  const ctx = c.getContext("2d")!;
  ctx.fillStyle = fill;
  ctx.fillRect(0, 0, SIZE, SIZE);
  if (rim) {
    ctx.fillStyle = rim;
    ctx.fillRect(0, 0, 6, SIZE);
    ctx.fillRect(0, 0, SIZE, 6);
  }
  return c;
}

const pixels = (c: HTMLCanvasElement) => c.getContext("2d")!.getImageData(0, 0, c.width, c.height).data;

function renderer(now?: () => number) {
  const canvas = document.createElement("canvas");
  canvas.width = SIZE;
  canvas.height = SIZE;
  document.body.append(canvas);
  const warnings: string[] = [];
  const warn = console.warn;
  console.warn = (...a: unknown[]) => warnings.push(a.join(" "));
  const r = WebGLCurlRenderer.create(canvas, () => {}, { now });
  console.warn = warn;
  return { canvas, r, warnings };
}

const front = page("#ff0000", "#ffffff");
const back = page("#0000ff", null);
const frontSample = bilinearSampler(pixels(front), SIZE, SIZE);
const backSample = bilinearSampler(pixels(back), SIZE, SIZE);

const api = {
  /** The WebGL renderer string, or null without WebGL. */
  info(): string | null {
    const gl = document.createElement("canvas").getContext("webgl");
    if (!gl) return null;
    const ext = gl.getExtension("WEBGL_debug_renderer_info");
    return String(ext ? gl.getParameter(ext.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));
  },
  /**
   * Draws progress p in direction dir and compares a 7 × 7 grid of pixels with the reference. Points on a
   * layer's edge (where the reference itself jumps within a pixel) are left out. Yields the worst channel
   * difference in 1/255 steps and how many points were compared.
   */
  compare(p: number, dir: 1 | -1): { worst: number; compared: number; at: string } {
    const { r } = renderer();
    if (!r) throw new Error("no renderer");
    r.setSize(SIZE, SIZE, SIZE, SIZE);
    r.setPage("front", front);
    r.setPage("back", back);
    r.draw({ p, dir });
    const gl = r.gl;
    const out = new Uint8Array(SIZE * SIZE * 4);
    gl.readPixels(0, 0, SIZE, SIZE, gl.RGBA, gl.UNSIGNED_BYTE, out);
    r.dispose();
    const ref = (u: number, v: number) => curlPixel(frontSample, backSample, u, v, p, dir !== 1, CURL_FULL).map((c) => Math.round(c * 255));
    let worst = 0;
    let compared = 0;
    let at = "";
    for (let gy = 0; gy < 7; gy++)
      for (let gx = 0; gx < 7; gx++) {
        const x = Math.round(((gx + 0.5) / 7) * SIZE);
        const y = Math.round(((gy + 0.5) / 7) * SIZE);
        const u = (x + 0.5) / SIZE;
        const v = (y + 0.5) / SIZE;
        const want = ref(u, v);
        const near = [ref(u - 0.6 / SIZE, v), ref(u + 0.6 / SIZE, v), ref(u, v - 0.6 / SIZE), ref(u, v + 0.6 / SIZE)];
        if (near.some((n) => n.some((c, i) => Math.abs(c - want[i]) > 6))) continue;
        // readPixels rows run bottom-up
        const o = ((SIZE - 1 - y) * SIZE + x) * 4;
        const d = Math.max(...want.map((c, i) => Math.abs(c - out[o + i])));
        compared++;
        if (d > worst) {
          worst = d;
          at = `(${x},${y}) want ${want} got ${[out[o], out[o + 1], out[o + 2]]}`;
        }
      }
    return { worst, compared, at };
  },
  /** n draws `interval` ms apart on a fresh renderer and one more; the quality and the highlight drawn last. */
  degrade(n: number, interval: number | number[]) {
    let t = 1000;
    const { r } = renderer(() => t);
    if (!r) throw new Error("no renderer");
    r.setSize(SIZE, SIZE, SIZE, SIZE);
    for (let i = 0; i < n; i++) {
      if (i > 0) t += Array.isArray(interval) ? interval[i % interval.length] : interval;
      r.draw({ p: 0.5, dir: 1 });
    }
    const quality = r.quality;
    t += 5;
    r.draw({ p: 0.5, dir: 1 });
    const hilite = r.gl.getUniform(r.prog, r.u.uHilite!) as number;
    r.dispose();
    return { quality, hilite, full: CURL_FULL.hilite, degraded: CURL_DEGRADED.hilite };
  },
  /** Losing the context marks the renderer dead and calls its on-lost callback. */
  async lose(): Promise<{ lost: boolean; alive: boolean }> {
    const canvas = document.createElement("canvas");
    let lost = false;
    const r = WebGLCurlRenderer.create(canvas, () => (lost = true));
    if (!r) throw new Error("no renderer");
    r.gl.getExtension("WEBGL_lose_context")!.loseContext();
    await new Promise((ok) => setTimeout(ok, 50));
    return { lost, alive: r.alive() };
  },
  /** `create` where the canvas gives no WebGL context. */
  withoutWebgl(): { made: boolean; warnings: string[] } {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, id: string, ...rest: unknown[]) {
      return id === "webgl" || id === "experimental-webgl" ? null : (original as (...a: unknown[]) => unknown).call(this, id, ...rest);
    } as typeof original;
    try {
      const { r, warnings } = renderer();
      return { made: !!r, warnings };
    } finally {
      HTMLCanvasElement.prototype.getContext = original;
    }
  },
};
export type CurlPageApi = typeof api;
(window as unknown as { curl: CurlPageApi }).curl = api;
document.title = "curl ready";
