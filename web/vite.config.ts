import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { readFileSync } from "node:fs";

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

export default defineConfig({
  base: "./",
  plugins: [react(), serviceWorker()],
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
  },
  worker: { format: "es" },
  server: { host: "127.0.0.1", port: 5181, strictPort: true },
});
