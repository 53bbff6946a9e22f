#!/usr/bin/env bash
# Runs a program and checks its exit code and that its standard error contains a text.
# Usage: expect-exit.sh <code> <stderr-text> <program> [args...]
set -uo pipefail
want_code="$1" want_text="$2"
shift 2
err="$(mktemp)"
trap 'rm -f "$err"' EXIT
timeout 60 "$@" >/dev/null 2>"$err"
code=$?
if [[ "$code" != "$want_code" ]]; then
  echo "exit code $code, expected $want_code; stderr:" >&2
  cat "$err" >&2
  exit 1
fi
if ! grep -qF -- "$want_text" "$err"; then
  echo "stderr lacks \"$want_text\":" >&2
  cat "$err" >&2
  exit 1
fi
echo "exit $code with \"$want_text\""
