// The reader's page as the window shows it: waits until the X screen's page area shows what the front page
// canvas holds (with `layered`, the canvas with its overlay drawn over it), and fails with both pictures
// saved otherwise.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { CANVAS_PIXELS, LAYERED_PIXELS, captureWindow, comparePageArea } from "./screen.mjs";

export const READER_IDLE = `return document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle" && !!document.querySelector(".flip-front canvas");`;
/** Share of the page area the window may show differently (edges of glyphs over the spine's shade). */
export const MAX_MISMATCH = 0.002;

/**
 * Resolves with the comparison ({mismatch, ink, screen, canvas}) once the window `win` of the program
 * driven by `app` shows the front canvas's picture; `shots` is where a failure leaves the pictures.
 */
export async function screenShowsPage(app, win, name, { timeout = 15000, layered = false, shots }) {
  const end = Date.now() + timeout;
  let last;
  let report;
  for (;;) {
    await app.waitFor(READER_IDLE, { timeout: Math.max(15000, timeout) });
    report = await app.run(layered ? LAYERED_PIXELS(".flip-front canvas", ".flip-overlay") : CANVAS_PIXELS(".flip-front canvas"));
    assert.ok(report, "the front canvas has pixels");
    last = comparePageArea(captureWindow(win), report);
    // a canvas resized for a new zoom is blank until its page is painted again
    if (last.ink > 0.01 && last.mismatch <= MAX_MISMATCH) return last;
    if (Date.now() > end) {
      assert.ok(last.ink > 0.01, `${name}: the front canvas holds a page with text (ink ${last.ink})`);
      break;
    }
    await sleep(250);
  }
  mkdirSync(shots, { recursive: true });
  last.screen.savePng(join(shots, `${name}-window.png`));
  last.canvas.savePng(join(shots, `${name}-canvas.png`));
  assert.fail(`${name}: the window shows the page differently from its canvas (${(last.mismatch * 100).toFixed(2)} % of the page area; the canvas at ${report.x}, ${report.y}, ${report.w} × ${report.h} CSS px, ratio ${report.dpr}); pictures in ${shots}`);
}
