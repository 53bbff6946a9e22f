#!/usr/bin/env bash
# Installs what is missing (Debian packages, npm modules) and builds the host with the embedded page.
# Skips every step whose inputs did not change since it last succeeded.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
# QM_BUILD_TARGET=<target> builds only that target (scripts/run.sh: the program) instead of everything.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
# a relative build folder is taken from where the script was called, before the script changes folder
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
shift || true
mkdir -p "$build"

# Runs a long command, printing how long it has been running every 5 s so a quiet step never looks stuck.
with_progress() {
  local label="$1"
  shift
  "$@" &
  local pid=$! start=$SECONDS
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if (((SECONDS - start) % 5 == 0)) && kill -0 "$pid" 2>/dev/null; then
      echo "[setup] $label … $((SECONDS - start)) s"
    fi
  done
  wait "$pid"
}

# Debian packages: checked in one dpkg-query call, and not at all while packages.txt and the installed
# set are as they were at the last check (the stamp holds both).
packages_stamp="$build/.setup-packages"
packages_state="$(sha1sum "$here/scripts/packages.txt" | cut -d' ' -f1) $(stat -c %Y /var/lib/dpkg/status 2>/dev/null || echo 0)"
if [[ ! -f "$packages_stamp" || "$(cat "$packages_stamp")" != "$packages_state" ]] || ! command -v node >/dev/null 2>&1; then
  mapfile -t wanted < <(grep -v -e '^#' -e '^[[:space:]]*$' "$here/scripts/packages.txt")
  missing=()
  declare -A installed=()
  while read -r pkg status; do
    [[ "$status" == "install ok installed" ]] && installed["$pkg"]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
  for pkg in "${wanted[@]}"; do [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg"); done
  if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi
  if ((${#missing[@]})); then
    echo "[setup] installing ${#missing[@]} Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends -o Dpkg::Progress-Fancy=0 "${missing[@]}"
  fi
  packages_state="$(sha1sum "$here/scripts/packages.txt" | cut -d' ' -f1) $(stat -c %Y /var/lib/dpkg/status 2>/dev/null || echo 0)"
  echo "$packages_state" > "$packages_stamp"
fi

node_major="$(node -p 'process.versions.node.split(".")[0]')"
if ((node_major < 20)); then
  echo "[setup] Node.js 20.19 or newer is needed (found $(node --version))" >&2
  exit 1
fi

# npm modules: reinstall only when the lock file changed since the last install.
cd "$here/web"
if [[ ! -d node_modules || package-lock.json -nt node_modules/.package-lock.json ]]; then
  echo "[setup] installing npm modules (npm ci)"
  with_progress "npm ci" npm ci --no-audit --no-fund --loglevel=error
fi

# Configure once per set of arguments; later builds re-run CMake by themselves when its files change.
configure_stamp="$build/.setup-configure"
configure_args="$here $* RelWithDebInfo"
if [[ ! -f "$build/CMakeCache.txt" || ! -f "$configure_stamp" || "$(cat "$configure_stamp")" != "$configure_args" ]]; then
  echo "[setup] configuring $build"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  echo "$configure_args" > "$configure_stamp"
fi
if [[ -n "${QM_BUILD_TARGET:-}" ]]; then
  cmake --build "$build" -j"$(nproc)" --target "$QM_BUILD_TARGET"
else
  cmake --build "$build" -j"$(nproc)"
fi
