// The page curl on the GPU: WebGL 1, one full-screen triangle, the two page canvases as textures and the
// fragment shader of curlShader.ts. `create` yields null wherever WebGL is missing or refuses the shaders,
// and a lost context hands the curl back to the view's CSS strips.
import type { PageCurlRenderer } from "./curlRenderer";
import { CURL_DEGRADED, CURL_FULL } from "./curlReference";
import { CurlFrameStats } from "./curlFrames";
import { CURL_FRAGMENT_SHADER, CURL_VERTEX_SHADER } from "./curlShader";

const UNIFORMS = ["uFront", "uBack", "uP", "uMirror", "uTilt", "uRmax", "uShadow", "uHilite", "uWrap", "uGhost"] as const;
type UniformName = (typeof UNIFORMS)[number];

const CONTEXT_ATTRIBUTES: WebGLContextAttributes = {
  alpha: false,
  antialias: false,
  depth: false,
  stencil: false,
  premultipliedAlpha: false,
  preserveDrawingBuffer: false,
  powerPreference: "default",
};

export interface WebGLCurlOptions {
  /** The clock the frame statistics read (tests inject one). */
  now?: () => number;
}

type Source = HTMLCanvasElement;

function compile(gl: WebGLRenderingContext, type: number, text: string): WebGLShader | null {
  const shader = gl.createShader(type);
  if (!shader) return null;
  gl.shaderSource(shader, text);
  gl.compileShader(shader);
  if (gl.getShaderParameter(shader, gl.COMPILE_STATUS)) return shader;
  console.warn("curl shader compile failed:", gl.getShaderInfoLog(shader));
  gl.deleteShader(shader);
  return null;
}

export class WebGLCurlRenderer implements PageCurlRenderer {
  private frontDirty = true;
  private backDirty = true;
  private frontSrc: Source | null = null;
  private backSrc: Source | null = null;
  cssW = 1;
  cssH = 1;
  readonly stats = new CurlFrameStats();
  private dead = false;
  /** A canvas for sources bigger than the GPU takes, scaled down before upload. */
  private scratch: HTMLCanvasElement | null = null;
  private readonly maxTexture: number;
  private readonly maxViewport: [number, number];

  private constructor(
    readonly gl: WebGLRenderingContext,
    readonly prog: WebGLProgram,
    private readonly buf: WebGLBuffer,
    private readonly frontTex: WebGLTexture,
    private readonly backTex: WebGLTexture,
    readonly u: Record<UniformName, WebGLUniformLocation | null>,
    private readonly now: () => number,
  ) {
    this.maxTexture = Math.max(1, Number(gl.getParameter(gl.MAX_TEXTURE_SIZE)) || 2048);
    const dims = gl.getParameter(gl.MAX_VIEWPORT_DIMS) as ArrayLike<number> | null;
    this.maxViewport = [Math.max(1, Number(dims?.[0]) || 4096), Math.max(1, Number(dims?.[1]) || 4096)];
  }

  static create(canvas: HTMLCanvasElement, onLost: () => void, options: WebGLCurlOptions = {}): WebGLCurlRenderer | null {
    let gl: WebGLRenderingContext | null = null;
    try {
      gl = (canvas.getContext("webgl", CONTEXT_ATTRIBUTES) ?? canvas.getContext("experimental-webgl", CONTEXT_ATTRIBUTES)) as WebGLRenderingContext | null;
    } catch {
      gl = null;
    }
    if (!gl || gl.isContextLost()) return null;

    const vs = compile(gl, gl.VERTEX_SHADER, CURL_VERTEX_SHADER);
    const fs = vs && compile(gl, gl.FRAGMENT_SHADER, CURL_FRAGMENT_SHADER);
    if (!vs || !fs) {
      if (vs) gl.deleteShader(vs);
      return null;
    }
    const prog = gl.createProgram();
    if (!prog) return null;
    gl.attachShader(prog, vs);
    gl.attachShader(prog, fs);
    gl.linkProgram(prog);
    gl.deleteShader(vs);
    gl.deleteShader(fs);
    if (!gl.getProgramParameter(prog, gl.LINK_STATUS)) {
      console.warn("curl program link failed:", gl.getProgramInfoLog(prog));
      gl.deleteProgram(prog);
      return null;
    }
    gl.useProgram(prog);

    const buf = gl.createBuffer();
    if (!buf) return null;
    gl.bindBuffer(gl.ARRAY_BUFFER, buf);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    const aPos = gl.getAttribLocation(prog, "aPos");
    gl.enableVertexAttribArray(aPos);
    gl.vertexAttribPointer(aPos, 2, gl.FLOAT, false, 0, 0);

    const texture = (unit: number): WebGLTexture | null => {
      const t = gl.createTexture();
      if (!t) return null;
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 255, 255, 255]));
      return t;
    };
    const frontTex = texture(0);
    const backTex = texture(1);
    if (!frontTex || !backTex) return null;

    const u = Object.fromEntries(UNIFORMS.map((n) => [n, gl.getUniformLocation(prog, n)])) as Record<UniformName, WebGLUniformLocation | null>;
    gl.uniform1i(u.uFront, 0);
    gl.uniform1i(u.uBack, 1);
    gl.disable(gl.DEPTH_TEST);
    gl.disable(gl.BLEND);

    const r = new WebGLCurlRenderer(gl, prog, buf, frontTex, backTex, u, options.now ?? (() => performance.now()));
    canvas.addEventListener("webglcontextlost", (e) => {
      e.preventDefault();
      if (r.dead) return;
      r.dead = true;
      onLost();
    });
    return r;
  }

  alive(): boolean {
    return !this.dead;
  }

  get quality(): 0 | 1 {
    return this.stats.quality;
  }

  setSize(cssW: number, cssH: number, pixelW: number, pixelH: number): void {
    if (this.dead) return;
    this.cssW = Math.max(1, cssW);
    this.cssH = Math.max(1, cssH);
    // the drawing buffer is clamped to the viewport limits anyway; scaling both sides keeps the page's shape
    const k = Math.min(1, this.maxViewport[0] / Math.max(1, pixelW), this.maxViewport[1] / Math.max(1, pixelH));
    const w = Math.max(1, Math.floor(pixelW * k));
    const h = Math.max(1, Math.floor(pixelH * k));
    const canvas = this.gl.canvas as HTMLCanvasElement;
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    this.gl.viewport(0, 0, w, h);
  }

  setPage(which: "front" | "back", source: HTMLCanvasElement): void {
    if (which === "front") {
      this.frontSrc = source;
      this.frontDirty = true;
    } else {
      this.backSrc = source;
      this.backDirty = true;
    }
  }

  /** The source as the GPU can take it: scaled into the scratch canvas when a side exceeds the texture limit. */
  private fitted(src: Source): TexImageSource {
    const max = this.maxTexture;
    if (src.width <= max && src.height <= max) return src;
    const k = Math.min(max / src.width, max / src.height);
    this.scratch ??= document.createElement("canvas");
    const s = this.scratch;
    s.width = Math.max(1, Math.floor(src.width * k));
    s.height = Math.max(1, Math.floor(src.height * k));
    s.getContext("2d")?.drawImage(src, 0, 0, s.width, s.height);
    return s;
  }

  private upload(unit: number, tex: WebGLTexture, src: Source | null): void {
    const gl = this.gl;
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, tex);
    if (!src || !(src.width > 0 && src.height > 0)) return;
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, this.fitted(src));
  }

  draw(state: { p: number; dir: 1 | -1 }): void {
    if (this.dead) return;
    const gl = this.gl;
    const at = this.now();
    if (this.frontDirty) {
      this.upload(0, this.frontTex, this.frontSrc);
      this.frontDirty = false;
    }
    if (this.backDirty) {
      this.upload(1, this.backTex, this.backSrc);
      this.backDirty = false;
    }
    const k = this.stats.quality === 1 ? CURL_FULL : CURL_DEGRADED;
    const p = Number.isFinite(state.p) ? Math.min(1, Math.max(0, state.p)) : 0;
    gl.uniform1f(this.u.uP, p);
    gl.uniform1f(this.u.uMirror, state.dir !== 1 ? 1 : 0);
    gl.uniform1f(this.u.uTilt, k.tilt);
    gl.uniform1f(this.u.uRmax, k.rmax);
    gl.uniform1f(this.u.uShadow, k.shadow);
    gl.uniform1f(this.u.uHilite, k.hilite);
    gl.uniform1f(this.u.uWrap, k.wrap);
    gl.uniform1f(this.u.uGhost, k.ghost);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    this.stats.record(at);
  }

  dispose(): void {
    this.dead = true;
    const gl = this.gl;
    try {
      gl.deleteBuffer(this.buf);
      gl.deleteTexture(this.frontTex);
      gl.deleteTexture(this.backTex);
      gl.deleteProgram(this.prog);
    } catch {
      // a lost context has dropped them already
    }
  }
}

/** The renderer factory the reader's views use. */
export const createWebGLCurl = (canvas: HTMLCanvasElement, onLost: () => void): PageCurlRenderer | null => WebGLCurlRenderer.create(canvas, onLost);
