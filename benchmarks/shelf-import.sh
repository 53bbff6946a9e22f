#!/usr/bin/env bash
# Prints the time to import 200 small books dropped on the shelf in one batch (Chromium) and the longest
# main-thread task meanwhile. QM_BENCH_BOOKS sets the count.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here/web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error

npx vitest run --config vitest.bench.config.ts e2e/bench/shelf-import 2>&1 | grep -E '\[bench\]|FAIL|Error' || true
