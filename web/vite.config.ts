import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { readFileSync, readdirSync } from "node:fs";
import { extname } from "node:path";

// One version source for the host and the page.
const { version, build } = JSON.parse(readFileSync(new URL("./version.json", import.meta.url), "utf8")) as { version: string; build: string };

// Test builds (QM_TEST_HOOKS=1, made by the end-to-end suite) expose `window.__qmTest` and go to dist-test;
// in every other build the hook is compiled out.
const testHooks = process.env.QM_TEST_HOOKS === "1";

// The offline worker goes to the root of dist with the build stamp in its cache name.
function serviceWorker(): Plugin {
  return {
    name: "quillmar-sw",
    apply: "build",
    generateBundle() {
      const source = readFileSync(new URL("./app/sw/sw.js", import.meta.url), "utf8").replaceAll("__BUILD_STAMP__", build);
      this.emitFile({ type: "asset", fileName: "sw.js", source });
    },
  };
}

// pdf.js's character maps and standard font data go beside the bundle (pdfjs/cmaps/, pdfjs/standard_fonts/):
// the PDF opener points pdf.js there, so PDFs with non-embedded (often Chinese) fonts show their text.
function pdfjsData(): Plugin {
  const root = new URL("./node_modules/pdfjs-dist/", import.meta.url);
  const dirs = ["cmaps", "standard_fonts"];
  return {
    name: "quillmar-pdfjs-data",
    configureServer(server) {
      server.middlewares.use("/pdfjs/", (req, res, next) => {
        const [dir, name, ...rest] = (req.url ?? "").split("?")[0].replace(/^\//, "").split("/");
        if (!dirs.includes(dir) || !name || rest.length || name.startsWith(".")) return next();
        try {
          const body = readFileSync(new URL(`${dir}/${name}`, root));
          res.setHeader("Content-Type", extname(name) === ".ttf" ? "font/ttf" : "application/octet-stream");
          res.end(body);
        } catch {
          next();
        }
      });
    },
    generateBundle() {
      for (const dir of dirs)
        for (const name of readdirSync(new URL(dir + "/", root)))
          this.emitFile({ type: "asset", fileName: `pdfjs/${dir}/${name}`, source: readFileSync(new URL(`${dir}/${name}`, root)) });
    },
  };
}

export default defineConfig({
  base: "./",
  plugins: [react(), serviceWorker(), pdfjsData()],
  define: {
    __APP_VERSION__: JSON.stringify(version),
    __APP_BUILD__: JSON.stringify(build),
    __QM_TEST_HOOKS__: JSON.stringify(testHooks),
  },
  build: {
    outDir: testHooks ? "dist-test" : "dist",
    emptyOutDir: true,
    target: "es2022",
    chunkSizeWarningLimit: 4096,
    // The page head is fixed: when the bundler moves its module helpers into a chunk of their own (it does once
    // a lazy chunk that never imports the main script needs them, as sql.js does), the main script imports that
    // chunk itself rather than through an extra preload link. Lazy chunks keep their preloads.
    modulePreload: { resolveDependencies: (_file, deps, { hostType }) => (hostType === "html" ? [] : deps) },
  },
  // A worker is one file: WebKitGTK evaluates a module worker's script a second time, with state of its own,
  // when a chunk it imports on demand imports the script back for shared code.
  worker: { format: "es", rolldownOptions: { output: { codeSplitting: false } } },
  server: { host: "127.0.0.1", port: 5181, strictPort: true },
});
