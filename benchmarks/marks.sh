#!/usr/bin/env bash
# The overlay redraw of the reader's selection engine on pointer move, with 0, 1,000 and 5,000 marks in a
# 1,000,000-character book, in Chromium and then in the desktop window under Xvfb (QM_BENCH_CHARS changes
# the size; QM_BENCH_DESKTOP=0 skips the desktop window).
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/marks.bench.ts 2>&1 | grep -vE '^\s*$|RUN|Test Files|Duration|Start at|^ *·'
if [[ "${QM_BENCH_DESKTOP:-1}" != 0 ]]; then
  here="$(cd .. && pwd)"
  [[ -x "$here/build-test/quillmar" ]] || "$here/scripts/setup.sh" "$here/build-test" -DQM_TEST_HOOKS=ON
  QM_BENCH_WINDOW=desktop QM_BINARY="$here/build-test/quillmar" "$here/tests/gui/kit/run-under-xvfb.sh" \
    npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/marks.bench.ts 2>&1 | grep -vE '^\s*$|RUN|Test Files|Duration|Start at|^ *·'
fi
