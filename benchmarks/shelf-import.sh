#!/usr/bin/env bash
# Prints the time to import 200 small books in one batch and the longest main-thread task meanwhile.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here/web"
[ -d node_modules ] || npm ci
npx vite build >/dev/null
npx vitest run --config ../benchmarks/vitest.config.mjs benchmarks/shelf-import 2>&1 | grep -E '\[bench\]|FAIL|Error' || true
