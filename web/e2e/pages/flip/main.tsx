// Test-only page (never part of the app's build): the page-turn view over fake pages, each a flat colour
// with its number, driven from Chromium tests through `window.flip`.
import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { taskOf } from "../../../formats";
import { createWebGLCurl, FlipView, setFlipSpeed, type FlipViewProps } from "../../../reader/flip";

export interface FlipPageState {
  mode: string;
  page: number;
  pageCount: number;
  stage?: { w: number; h: number };
  rtl?: boolean;
  vertical?: boolean;
  /** The curl drawn by the WebGL renderer (where the browser has WebGL). */
  gl?: boolean;
}

/** The colour of page n, so a test can tell pages apart by one pixel. */
export const pageColour = (n: number) => [40 + ((n * 53) % 200), 60 + ((n * 97) % 180), 90 + ((n * 31) % 160)] as const;

function paintPage(n: number, w: number, h: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  const s = Math.min(1, Math.sqrt(2e6 / Math.max(1, w * h))); // the view scales it up; keep huge stages cheap
  canvas.width = Math.round(w * s);
  canvas.height = Math.round(h * s);
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = `rgb(${pageColour(n).join(",")})`;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = "#fff";
  ctx.font = `${Math.round(canvas.height / 6)}px sans-serif`;
  ctx.textAlign = "center";
  ctx.fillText(String(n + 1), canvas.width / 2, canvas.height / 3);
  return canvas;
}

const renderPage = (n: number, w: number, h: number) => taskOf(Promise.resolve().then(() => paintPage(n, w, h)));

let set: (patch: Partial<FlipPageState>) => void = () => {};
const api = {
  set: (patch: Partial<FlipPageState>) => set(patch),
  setFlipSpeed,
  pageColour,
  turns: [] as number[],
};
export type FlipPageApi = typeof api;
(window as unknown as { flip: FlipPageApi }).flip = api;

function Page() {
  const [state, setState] = useState<FlipPageState>({ mode: "slide", page: 0, pageCount: 12 });
  const [size, setSize] = useState({ w: window.innerWidth, h: window.innerHeight });
  set = (patch) => setState((s) => ({ ...s, ...patch }));
  useEffect(() => {
    const onResize = () => setSize({ w: window.innerWidth, h: window.innerHeight });
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  useEffect(() => {
    document.getElementById("page")!.textContent = String(state.page + 1);
  }, [state.page]);
  const { gl, ...view } = state;
  const props: FlipViewProps = {
    ...view,
    createCurlRenderer: gl ? createWebGLCurl : undefined,
    renderPage,
    boxW: size.w - 40,
    boxH: size.h - 40,
    aspect: 0.75,
    onPageChange: (page) => {
      api.turns.push(page);
      setState((s) => ({ ...s, page }));
    },
  };
  return <FlipView {...props} />;
}

createRoot(document.getElementById("app")!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
document.title = "flip ready";
