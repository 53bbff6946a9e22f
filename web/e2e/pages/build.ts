// Builds a test-only page under e2e/pages/<name> with the app's Vite configuration into a temporary folder,
// so the production output stays free of test entries.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";

const WEB_DIR = resolve(import.meta.dirname, "..", "..");

export async function buildTestPage(name: string): Promise<{ dir: string; remove(): void }> {
  const dir = mkdtempSync(join(tmpdir(), `qm-e2e-${name}-`));
  await build({
    configFile: join(WEB_DIR, "vite.config.ts"),
    root: join(WEB_DIR, "e2e", "pages", name),
    logLevel: "warn",
    // a traced benchmark (QM_BENCH_TRACE=1) names the page's own functions in its profile
    build: { outDir: dir, emptyOutDir: true, ...(process.env.QM_BENCH_TRACE === "1" ? { minify: false } : {}) },
  });
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}
