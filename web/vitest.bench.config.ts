import { defineConfig } from "vitest/config";

// Benchmarks in Chromium (not part of the test run): bash benchmarks/store-save.sh
export default defineConfig({
  test: {
    include: ["e2e/bench/*.bench.ts"],
    environment: "node",
    globalSetup: ["e2e/globalSetup.ts"],
    testTimeout: 300_000,
    hookTimeout: 120_000,
  },
});
