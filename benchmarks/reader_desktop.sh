#!/usr/bin/env bash
# Click → first page visible in the desktop window for the 5,000,000-character novel (median of N runs,
# default 5), printed beside the Chromium figures of benchmarks/reader.sh. Uses the test build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
if [[ ! -x "$here/build-test/quillmar" ]]; then
  "$here/scripts/setup.sh" "$here/build-test" -DQM_TEST_HOOKS=ON
fi
export QM_BINARY="$here/build-test/quillmar"
"$here/tests/gui/kit/run-under-xvfb.sh" node "$here/benchmarks/reader_desktop.mjs" "$runs"
echo "Chromium (benchmarks/reader.sh):"
"$here/benchmarks/reader.sh"
