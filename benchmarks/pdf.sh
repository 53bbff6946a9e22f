#!/usr/bin/env bash
# Prints the PDF book figures for a 500-page PDF printed by Chromium from a generated Chinese novel: open ->
# first page painted, page-to-page render time at fit width (median, p95), turns served from the render
# cache, the cache's peak over a 50-page back-and-forth walk, and the reflow of the whole book; cold (first
# open in the page) and warm; then, in the desktop window, click -> first page of the same PDF, cold and
# warm (QM_BENCH_DESKTOP=0 skips it). QM_BENCH_PDF_PAGES overrides the size.
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
saved="$(mktemp -d)"
trap 'rm -rf "$saved"' EXIT
export QM_BENCH_PDF_SAVE="$saved/长篇小说.pdf"
npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/pdf.bench.ts 2>&1 | grep -vE '^\s*$|RUN|Test Files|Duration|Start at|^ *·'
if [[ "${QM_BENCH_DESKTOP:-1}" != 0 ]]; then
  here="$(cd .. && pwd)"
  if [[ ! -x "$here/build-test/quillmar" ]]; then
    "$here/scripts/setup.sh" "$here/build-test" -DQM_TEST_HOOKS=ON
  fi
  export QM_BINARY="$here/build-test/quillmar"
  "$here/tests/gui/kit/run-under-xvfb.sh" node "$here/benchmarks/books_desktop.mjs" --pdf "$QM_BENCH_PDF_SAVE"
fi
