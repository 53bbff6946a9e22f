#!/usr/bin/env bash
# Prints the start-up time to the page's first paint under Xvfb (median of N runs, default 5).
# Uses the test build (build-test/, with the automation hook); builds it when missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
if [[ ! -x "$here/build-test/quillmar" ]]; then
  "$here/scripts/setup.sh" "$here/build-test" -DQM_TEST_HOOKS=ON
fi
export QM_BINARY="$here/build-test/quillmar"
exec "$here/tests/gui/kit/run-under-xvfb.sh" node "$here/benchmarks/startup.mjs" "$runs"
