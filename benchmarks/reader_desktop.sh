#!/usr/bin/env bash
# The reader's figures in the desktop window (WebKitGTK under Xvfb) at 1M, 5M and 10M characters: cold and
# warm click → first page, the whole book laid out, the web process's memory peak, and three resizes (see
# reader_desktop.mjs). QM_BENCH_SIZES (comma-separated) changes the sizes; QM_BENCH_COLD_RUNS=n opens each
# book cold in n fresh programs and prints their median too. benchmarks/reader.sh prints the
# Chromium figures and then these. Uses the test build; builds it when missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [[ ! -x "$here/build-test/quillmar" ]]; then
  "$here/scripts/setup.sh" "$here/build-test" -DQM_TEST_HOOKS=ON
fi
export QM_BINARY="$here/build-test/quillmar"
"$here/tests/gui/kit/run-under-xvfb.sh" node "$here/benchmarks/reader_desktop.mjs"
