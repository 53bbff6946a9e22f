// Benchmarks only: a served test page run in the desktop program's own window (WebKitGTK under Xvfb, driven
// by WebKitWebDriver), so a figure measured in Chromium is measured again with the product's engine. The
// program is the test build named by QM_BINARY; the calling script runs under tests/gui/kit/run-under-xvfb.sh.
import { resolve } from "node:path";

interface AppSession {
  navigate(url: string): Promise<unknown>;
  run(body: string, ...args: unknown[]): Promise<unknown>;
  waitFor(body: string, opts?: { timeout?: number }): Promise<unknown>;
  close(): Promise<void>;
}

const KIT = resolve(import.meta.dirname, "../../../tests/gui/kit/webdriver.mjs");

/** True when the benchmark is asked to measure in the desktop window (QM_BENCH_WINDOW=desktop). */
export const inDesktopWindow = process.env.QM_BENCH_WINDOW === "desktop";

/** Starts the program and shows `url` in its window; the caller closes the session. */
export async function openInDesktopWindow(url: string): Promise<AppSession> {
  const kit = (await import(/* @vite-ignore */ KIT)) as { startApp(): Promise<AppSession> };
  const app = await kit.startApp();
  await app.navigate(url);
  return app;
}
