#!/usr/bin/env bash
# Prints the reading-core figures for a generated 5,000,000-character Chinese novel in Chromium: bytes to
# first painted page, background layout time, longest main-thread slice, characters laid out per second
# and page-paint time, on the timer path (the desktop's, WebKitGTK has no idle callback) and the idle path;
# then the timer path again in the desktop window under Xvfb. QM_BENCH_CHARS overrides the size;
# QM_BENCH_DESKTOP=0 skips the desktop window.
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/flow_layout.bench.ts 2>&1 | grep -vE '^\s*$|RUN|Test Files|Duration|Start at|^ *·'
if [[ "${QM_BENCH_DESKTOP:-1}" != 0 ]]; then
  here="$(cd .. && pwd)"
  [[ -x "$here/build-test/quillmar" ]] || "$here/scripts/setup.sh" "$here/build-test" -DQM_TEST_HOOKS=ON
  QM_BENCH_WINDOW=desktop QM_BINARY="$here/build-test/quillmar" "$here/tests/gui/kit/run-under-xvfb.sh" \
    npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/flow_layout.bench.ts 2>&1 | grep -vE '^\s*$|RUN|Test Files|Duration|Start at|^ *·'
fi
