// Loads the SQL engine in the page: the sql.js loader and its WebAssembly file, both bundled as assets of the
// page and fetched from its own origin on first use (no eval; the page's CSP allows 'wasm-unsafe-eval').
// The file's bytes are kept, so that the page can hand them to its folding worker: WebKitGTK passes a
// worker's fetch through the page's main thread, and fetching this file (670 KiB) from the worker held that
// thread 55 ms in one task.
import type { SqlJsStatic } from "sql.js";

let wasm: Promise<ArrayBuffer> | null = null;
let loaded: ArrayBuffer | null = null;

async function fetchWasm(url: string): Promise<ArrayBuffer> {
  const res = await fetch(url, { credentials: "same-origin" });
  if (!res.ok) throw new Error(`the SQL engine's file could not be loaded (HTTP ${res.status})`);
  return res.arrayBuffer();
}

/** Loads the engine; `given`: its WebAssembly file as handed over by the page (nothing is fetched then). */
export async function loadBrowserEngine(given?: ArrayBuffer): Promise<SqlJsStatic> {
  const [{ default: initSqlJs }, { default: wasmUrl }] = await Promise.all([
    import("sql.js"),
    import("sql.js/dist/sql-wasm-browser.wasm?url"),
  ]);
  const file = (wasm ??= given ? Promise.resolve(given) : fetchWasm(wasmUrl));
  try {
    const bytes = await file;
    const engine = await initSqlJs({ wasmBinary: bytes, locateFile: () => wasmUrl });
    loaded = bytes;
    return engine;
  } catch (e) {
    if (wasm === file) wasm = null; // a later call tries again
    throw e;
  }
}

/** The engine's WebAssembly file once this page has loaded the engine from it; null before. */
export function engineFile(): ArrayBuffer | null {
  return loaded;
}
