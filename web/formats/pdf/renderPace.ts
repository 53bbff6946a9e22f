// How pdf.js goes on with a page it draws in slices. pdf.js draws about 15 ms at a time and waits for an
// animation frame before each next slice. The canvas is shown only once it is drawn, so those waits serve
// the rest of the page alone, and they cost: in Chromium the thread sat idle for up to a frame after each
// slice (a Chinese page of Type 3 glyphs, a dozen slices, took half as long again), and WebKitGTK runs no
// frame while tasks keep coming (as they do while a book opens), so a page there took seconds. The next
// slice runs as a task of its own instead (input gets its turn between slices), and a frame is offered
// every few slices, waited for only briefly.
import type { RenderTask } from "pdfjs-dist";
import { platform } from "../platform";
import { timerPacer } from "../schedule";

/** Slices run back to back for this long before a frame is offered, ms. */
const SLICES_BEFORE_FRAME_MS = 48;
/** The longest wait for an offered frame, ms. */
const FRAME_WAIT_MS = 20;

/** The next slice of any render; the slice after a frame draws inside the frame's callback. */
const nextSlice = timerPacer({ burst: SLICES_BEFORE_FRAME_MS, frameWait: FRAME_WAIT_MS, inFrame: true });

/**
 * pdf.js asks for an animation frame in the call that goes on with its render: here that one request is
 * taken over and scheduled as above.
 */
function continueByTimer(goOn: () => void): void {
  const g = globalThis as { requestAnimationFrame?: (cb: (t: number) => void) => number };
  const own = g.requestAnimationFrame;
  let next: ((t: number) => void) | null = null;
  g.requestAnimationFrame = (cb) => {
    next = cb;
    return 0; // pdf.js cancels no frame of id 0
  };
  try {
    goOn();
  } finally {
    g.requestAnimationFrame = own;
  }
  const run = next as ((t: number) => void) | null;
  if (run) nextSlice(() => run(platform().now()));
}

/** Lets the render go on by timer slices with a frame every few (see above). */
export function paceRender(task: RenderTask): void {
  if (typeof globalThis.requestAnimationFrame === "function") task.onContinue = continueByTimer;
}
