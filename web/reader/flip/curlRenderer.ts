// The seam for a GPU page-curl renderer. None is built yet: the view asks an optional factory and, when
// it yields nothing, draws the curl with CSS strips.

export interface PageCurlRenderer {
  alive(): boolean;
  setSize(cssW: number, cssH: number, pixelW: number, pixelH: number): void;
  setPage(which: "front" | "back", source: HTMLCanvasElement): void;
  draw(state: { p: number; dir: 1 | -1 }): void;
  dispose(): void;
}

/** Makes a renderer drawing into `canvas`, or null when it cannot; `onLost` is called if its context dies. */
export type CurlRendererFactory = (canvas: HTMLCanvasElement, onLost: () => void) => PageCurlRenderer | null;
