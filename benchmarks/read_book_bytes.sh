#!/usr/bin/env bash
# Page-side read_book_bytes throughput (100 MiB file) against `cat > /dev/null`, under Xvfb.
# Needs the test-hook build: bash scripts/test.sh (or bash scripts/setup.sh "$PWD/build-test" -DQM_TEST_HOOKS=ON,
# with an absolute build path) first.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export QM_BINARY="${QM_BINARY:-$here/build-test/quillmar}"
exec "$here/tests/gui/kit/run-under-xvfb.sh" node "$here/benchmarks/read_book_bytes.mjs"
