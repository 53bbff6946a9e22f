#!/usr/bin/env bash
# Sets up what is missing and runs every test: host unit and desktop tests (CTest), page logic
# (Vitest) and end-to-end tests of the built page in Chromium.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-test"
"$here/scripts/setup.sh" "$build" -DQM_TEST_HOOKS=ON

status=0
echo "== host tests (ctest)"
(cd "$build" && ctest --output-on-failure -j"$(nproc)") || status=1
echo "== page logic (vitest)"
(cd "$here/web" && npx vitest run) || status=1
echo "== page end-to-end (chromium)"
(cd "$here/web" && npx vitest run --config vitest.e2e.config.ts --passWithNoTests) || status=1
exit $status
