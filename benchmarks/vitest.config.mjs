import { resolve } from "node:path";

// Benchmarks drive the built page in Chromium like the end-to-end tests, one at a time.
// (A plain object: this folder has no node_modules of its own; vitest runs from web/.)
export default {
  root: resolve(import.meta.dirname, ".."),
  test: {
    include: ["benchmarks/**/*.bench.e2e.ts"],
    environment: "node",
    testTimeout: 300_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
};
