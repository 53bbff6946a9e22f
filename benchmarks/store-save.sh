#!/usr/bin/env bash
# Prints the saves of a large library (500 books with cover data URLs, 20,000 marks, 5,000 reading sessions)
# in headless Chromium, then in the desktop window (WebKitGTK under Xvfb): a position-only save, the save
# after one import, the save of one new mark, the worker's fold of the saved changes into the base image and
# the write of a save of 20,000 changed rows, cold and warm, each with its longest main-thread task and the
# bytes written, and how much of the base image the fold read (a warm fold takes the base its worker kept).
# QM_BENCH_COVER_BYTES sets the size of each cover's image bytes (default 24000); QM_BENCH_DESKTOP=0 skips
# the desktop window.
set -euo pipefail
cd "$(dirname "$0")/../web"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
quiet='^\s*$|RUN|Test Files|Tests |Duration|Start at|^ *·|INEFFECTIVE_DYNAMIC_IMPORT|dynamic import will not move'
npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/store-save.bench.ts 2>&1 | grep -vE "$quiet"
if [[ "${QM_BENCH_DESKTOP:-1}" != 0 ]]; then
  here="$(cd .. && pwd)"
  [[ -x "$here/build-test/quillmar" ]] || "$here/scripts/setup.sh" "$here/build-test" -DQM_TEST_HOOKS=ON
  QM_BENCH_WINDOW=desktop QM_BINARY="$here/build-test/quillmar" "$here/tests/gui/kit/run-under-xvfb.sh" \
    npx vitest run --config vitest.bench.config.ts --reporter=dot e2e/bench/store-save.bench.ts 2>&1 | grep -vE "$quiet"
fi
