import { defineConfig } from "vitest/config";

// Benchmarks in Chromium (benchmarks/*.sh run them; scripts/test.sh does not).
export default defineConfig({
  test: {
    include: ["e2e/bench/**/*.bench.ts"],
    environment: "node",
    testTimeout: 300_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
