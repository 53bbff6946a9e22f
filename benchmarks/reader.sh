#!/usr/bin/env bash
# The reader in Chromium around a generated 5,000,000-character TXT novel that is already on the shelf:
# click → first page painted, key → back page painted and turn settled over 50 turns in slide and fade
# modes, and the relayout after a window resize. QM_BENCH_CHARS and QM_BENCH_TURNS change the sizes.
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/reader.bench.ts 2>&1 | grep -vE '^\s*$|RUN|Test Files|Duration|Start at|^ *·'
