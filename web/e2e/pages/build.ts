// Builds the test-only pages under e2e/pages into a temporary folder (never into dist/).
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";

export async function buildTestPage(name: string): Promise<string> {
  const root = resolve(import.meta.dirname, name);
  const outDir = mkdtempSync(join(tmpdir(), `qm-${name}-`));
  await build({
    root,
    base: "./",
    configFile: false,
    logLevel: "error",
    build: { outDir, emptyOutDir: true, target: "es2022", minify: process.env.QM_PAGES_MINIFY !== "0" },
  });
  return outDir;
}
