// Loads the SQL engine in the page: the sql.js loader and its WebAssembly file, both bundled as assets of the
// page and fetched from its own origin on first use (no eval; the page's CSP allows 'wasm-unsafe-eval').
import type { SqlJsStatic } from "sql.js";

export async function loadBrowserEngine(): Promise<SqlJsStatic> {
  const [{ default: initSqlJs }, { default: wasmUrl }] = await Promise.all([
    import("sql.js"),
    import("sql.js/dist/sql-wasm-browser.wasm?url"),
  ]);
  return initSqlJs({ locateFile: () => wasmUrl });
}
