#!/usr/bin/env bash
# Runs a desktop test command under a fresh Xvfb (1920x1080) with an isolated HOME and XDG folders.
# Usage: run-under-xvfb.sh <command> [args...]. The temporary folder is $QM_TEST_TMP; it is removed after.
set -euo pipefail
tmp="$(mktemp -d "${TMPDIR:-/tmp}/qm-gui.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/data" "$tmp/cache" "$tmp/config" "$tmp/run"
chmod 700 "$tmp/run"
export QM_TEST_TMP="$tmp" HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" \
  XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" \
  NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1 GDK_BACKEND=x11
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
