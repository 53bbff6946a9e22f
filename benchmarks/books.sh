#!/usr/bin/env bash
# Opening a generated 300-chapter EPUB (about 8M characters) and a 200-page CBZ in the reader, cold and
# warm: in Chromium (click → first page painted, the EPUB's whole-book layout and page turns), then in the
# desktop window under Xvfb (click → first page visible). QM_BENCH_DESKTOP=0 skips the desktop window.
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/books.bench.ts 2>&1 | grep -vE '^\s*$|RUN|Test Files|Duration|Start at|^ *·'
if [[ "${QM_BENCH_DESKTOP:-1}" != 0 ]]; then
  here="$(cd .. && pwd)"
  if [[ ! -x "$here/build-test/quillmar" ]]; then
    "$here/scripts/setup.sh" "$here/build-test" -DQM_TEST_HOOKS=ON
  fi
  export QM_BINARY="$here/build-test/quillmar"
  "$here/tests/gui/kit/run-under-xvfb.sh" node "$here/benchmarks/books_desktop.mjs"
fi
