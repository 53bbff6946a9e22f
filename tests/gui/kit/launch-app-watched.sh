#!/usr/bin/env bash
# Like launch-app.sh, but stays the program's parent to write down how it ended: a line
# "<pid> <exit code>" in $QM_TEST_TMP/app.exits. A TERM or INT for this script goes on to the program.
tmp="${QM_TEST_TMP:-/tmp}"
date +%s%N > "$tmp/app.started"
"$QM_APP_BINARY" "$@" &
pid=$!
echo "$pid" >> "$tmp/app.pids"
trap 'kill -TERM "$pid" 2>/dev/null' TERM INT
code=0
while kill -0 "$pid" 2>/dev/null; do
  wait "$pid"
  code=$?
done
echo "$pid $code" >> "$tmp/app.exits"
exit "$code"
