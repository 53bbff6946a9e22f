#!/usr/bin/env bash
# Sets up what is missing, builds the program (only what running it needs), and opens the Quillmar
# desktop window.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
QM_BUILD_TARGET=quillmar "$here/scripts/setup.sh" "$here/build"
exec "$here/build/quillmar" "$@"
