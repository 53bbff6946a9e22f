// The browser runtime starts pdf.js's worker on the bundled worker script the moment pdf.js is first asked
// for, before pdf.js itself has loaded (the worker's start is what a first opening waits for).
import { afterEach, describe, expect, it } from "vitest";
import { pdfRuntime, setPdfRuntime } from "./opener";

const g = globalThis as { Worker?: unknown };
const own = g.Worker;
afterEach(() => {
  g.Worker = own;
  setPdfRuntime(null);
});

describe("the browser PDF runtime", () => {
  it("starts the worker at once, once, on the bundled worker script as a module", () => {
    const started: { url: string; type?: string }[] = [];
    g.Worker = class {
      constructor(url: string, opts?: { type?: string }) {
        started.push({ url: String(url), type: opts?.type });
      }
      terminate() {}
    };
    setPdfRuntime(null);
    const rt = pdfRuntime();
    const first = rt.lib();
    first.catch(() => {});
    expect(started).toHaveLength(1);
    expect(started[0].url).toMatch(/pdf\.worker\.min\.mjs/);
    expect(started[0].type).toBe("module");
    expect(rt.lib()).toBe(first);
    expect(started).toHaveLength(1);
  });
});
