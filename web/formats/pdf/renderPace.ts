// How pdf.js goes on with a page it draws in slices. pdf.js draws about 15 ms at a time and waits for an
// animation frame before each next slice. WebKitGTK runs no frame while tasks keep coming (as they do while
// a book opens), and a page there took seconds to draw. Where the platform has no idle callbacks
// (WebKitGTK) the next slice runs as a task of its own instead, and a frame is offered every few slices,
// waited for only briefly.
import type { RenderTask } from "pdfjs-dist";
import { platform } from "../platform";

/** Slices run back to back for this long before a frame is offered, ms. */
const SLICES_BEFORE_FRAME_MS = 48;
/** The longest wait for an offered frame, ms. */
const FRAME_WAIT_MS = 20;

let sliceRunEnd = 0;

function nextSlice(run: () => void): void {
  const p = platform();
  if (!p.requestFrame || p.now() < sliceRunEnd) {
    p.setTimer(run, 0);
    return;
  }
  let went = false;
  const go = () => {
    if (went) return;
    went = true;
    sliceRunEnd = platform().now() + SLICES_BEFORE_FRAME_MS;
    run();
  };
  p.requestFrame(go);
  p.setTimer(go, FRAME_WAIT_MS);
}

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

/** Lets the render go on by timer slices where frames are unreliable (see above). */
export function paceRender(task: RenderTask): void {
  if (!platform().requestIdle && typeof globalThis.requestAnimationFrame === "function") task.onContinue = continueByTimer;
}
