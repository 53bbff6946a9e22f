#!/usr/bin/env bash
# Opening, turning and resizing in the reader at 1M, 5M and 10M characters, in Chromium and then in the
# desktop window (under Xvfb, through the desktop test kit). QM_BENCH_SIZES (comma-separated) and
# QM_BENCH_TURNS change the sizes; QM_BENCH_DESKTOP=0 skips the desktop window.
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/reader.bench.ts 2>&1 | grep -vE '^\s*$|RUN|Test Files|Duration|Start at|^ *·'
if [[ "${QM_BENCH_DESKTOP:-1}" != 0 ]]; then
  "$(cd .. && pwd)/benchmarks/reader_desktop.sh"
fi
