#!/usr/bin/env bash
# What WebKitWebDriver starts: records the program's pid so the kit can end a leftover instance, then
# becomes the program ($QM_APP_BINARY).
echo $$ >> "${QM_TEST_TMP:-/tmp}/app.pids"
date +%s%N > "${QM_TEST_TMP:-/tmp}/app.started"
exec "$QM_APP_BINARY" "$@"
