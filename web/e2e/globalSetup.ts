// Builds the app once per end-to-end run as a test build (the `window.__qmTest` hook compiled in) into
// web/dist-test, which the harness serves. Production builds never carry the hook. The build runs in its
// own process: the test runner's NODE_ENV would otherwise turn it into a development build.
import { execFileSync } from "node:child_process";
import { resolve } from "node:path";

const WEB_DIR = resolve(import.meta.dirname, "..");

export default function setup(): void {
  if (process.env.QM_E2E_SKIP_BUILD === "1") return; // a quick loop over an unchanged build
  execFileSync(resolve(WEB_DIR, "node_modules", ".bin", "vite"), ["build", "--logLevel", "warn"], {
    cwd: WEB_DIR,
    stdio: "inherit",
    env: { ...process.env, NODE_ENV: "production", QM_TEST_HOOKS: "1" },
  });
}
