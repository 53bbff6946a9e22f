import { defineConfig } from "vitest/config";
import { readFileSync } from "node:fs";

const { version, build } = JSON.parse(readFileSync(new URL("./version.json", import.meta.url), "utf8")) as { version: string; build: string };

// Page logic tests: Node, fake IndexedDB and jsdom where a test asks for it.
export default defineConfig({
  define: { __APP_VERSION__: JSON.stringify(version), __APP_BUILD__: JSON.stringify(build), __QM_TEST_HOOKS__: "true" },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**", "dist-test/**", "e2e/**"],
    environment: "node",
    // the first test of a file also compiles the SQL engine; a busy machine must not turn that into a failure
    testTimeout: 20_000,
    setupFiles: ["./testSetup.ts"],
  },
});
