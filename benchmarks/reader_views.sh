#!/usr/bin/env bash
# Page-curl frame intervals (mean, p95, share over 26 ms) at device pixel ratios 1 and 2, and the strip's
# rendered pixels after 300 PDF pages, in Chromium and then in the desktop window (under Xvfb).
# QM_BENCH_TURNS and QM_BENCH_PAGES change the counts; QM_BENCH_DESKTOP=0 skips the desktop window.
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/readerViews.bench.ts 2>&1 | grep -E '^(curl|strip),|Error|FAIL'
if [[ "${QM_BENCH_DESKTOP:-1}" != 0 ]]; then
  here="$(cd .. && pwd)"
  if [[ ! -x "$here/build-test/quillmar" ]]; then
    "$here/scripts/setup.sh" "$here/build-test" -DQM_TEST_HOOKS=ON
  fi
  export QM_BINARY="$here/build-test/quillmar"
  for scale in 1 2; do
    GDK_SCALE=$scale "$here/tests/gui/kit/run-under-xvfb.sh" node "$here/benchmarks/reader_views_desktop.mjs"
  done
fi
