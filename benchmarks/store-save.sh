#!/usr/bin/env bash
# Prints the saves of a large library (500 books with cover data URLs, 20,000 marks, 5,000 reading sessions)
# in headless Chromium: a position-only save, the save after one import and a full rewrite (the worker's fold
# of the saved changes into a new image), cold and warm, each with its longest main-thread task and the bytes
# written.
# QM_BENCH_COVER_BYTES sets the size of each cover's image bytes (default 24000).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here/web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx vitest run --config vitest.bench.config.ts --reporter=dot --silent=false e2e/bench/store-save.bench.ts
