#!/usr/bin/env bash
# The overlay redraw of the reader's selection engine on pointer move, with 0, 1,000 and 5,000 marks in a
# 1,000,000-character book, in Chromium (QM_BENCH_CHARS changes the size).
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/marks.bench.ts 2>&1 | grep -vE '^\s*$|RUN|Test Files|Duration|Start at|^ *·'
