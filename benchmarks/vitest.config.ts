import { defineConfig } from "vitest/config";
import { resolve } from "node:path";

// Benchmarks drive the built page in Chromium like the end-to-end tests, one at a time.
export default defineConfig({
  root: resolve(import.meta.dirname, ".."),
  test: {
    include: ["benchmarks/**/*.bench.e2e.ts"],
    environment: "node",
    testTimeout: 300_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
