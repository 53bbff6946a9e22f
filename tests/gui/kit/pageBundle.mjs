// Builds a test-only page entry of web/ (with the app's Vite configuration) into one script that a desktop
// test runs inside the program's page, so page code is exercised in the window's own engine.
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const WEB = resolve(import.meta.dirname, "..", "..", "..", "web");

/** The entry (a path under web/) bundled as one classic script, dynamic imports inlined. */
export async function bundlePageScript(entry) {
  const { build } = await import(pathToFileURL(join(WEB, "node_modules", "vite", "dist", "node", "index.js")).href);
  const out = await build({
    configFile: join(WEB, "vite.config.ts"),
    root: WEB,
    logLevel: "warn",
    plugins: [],
    // a library build leaves process.env to its user; the page has none
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      emptyOutDir: false,
      lib: { entry: join(WEB, entry), formats: ["iife"], name: "qmTestPage", fileName: () => "page.js" },
      cssCodeSplit: false,
    },
  });
  const outputs = (Array.isArray(out) ? out : [out]).flatMap((o) => o.output);
  const script = outputs.find((o) => o.type === "chunk" && o.isEntry);
  if (!script) throw new Error(`no script built from ${entry}`);
  return script.code;
}
