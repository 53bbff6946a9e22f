#!/usr/bin/env bash
# Sets up what is missing, builds, and opens the Quillmar desktop window.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build"
exec "$here/build/quillmar" "$@"
