#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for dpkg-query, apt-get, cmake and npm that write down their calls:
# the first run checks the packages (in one call) and configures; a second run with the same inputs
# does neither, and QM_BUILD_TARGET builds only that target. Changing the arguments configures again.
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin"
log="$tmp/calls.log"
stub() {  # name, extra shell lines
  printf '#!/bin/sh\necho "%s $*" >> "%s"\n%s\n' "$1" "$log" "${2:-}" > "$tmp/bin/$1"
  chmod +x "$tmp/bin/$1"
}
stub dpkg-query 'for p in "$@"; do case "$p" in -*) ;; *) echo "$p install ok installed" ;; esac; done'
stub apt-get
stub npm
stub cmake 'if [ "$1" = "-S" ]; then touch "$4/CMakeCache.txt"; fi'

fail() { echo "FAIL: $*"; echo "--- calls:"; cat "$log"; echo "--- output:"; cat "$tmp/out"; exit 1; }
run() {
  : > "$log"
  PATH="$tmp/bin:$PATH" QM_BUILD_TARGET=quillmar bash "$src/scripts/setup.sh" "$tmp/build" "$@" > "$tmp/out" 2>&1 ||
    fail "setup.sh $* ended with an error"
}

run -DQM_X=1
[ "$(grep -c '^dpkg-query' "$log")" = 1 ] || fail "the first run checks every package in one dpkg-query call"
grep -q '^cmake -S' "$log" || fail "the first run configures"
grep -q '^apt-get' "$log" && fail "nothing is missing, so nothing is installed"

run -DQM_X=1
grep -q '^dpkg-query' "$log" && fail "a second run with unchanged packages.txt checks no package"
grep -q '^cmake -S' "$log" && fail "a second run with the same arguments does not configure again"
grep -q '^cmake --build .* --target quillmar' "$log" || fail "QM_BUILD_TARGET builds only that target"

run -DQM_X=2
grep -q '^cmake -S' "$log" || fail "other arguments configure again"
echo "ok"
