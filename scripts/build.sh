#!/usr/bin/env bash
# Configures and builds Orvane into ./build (or $ORVANE_BUILD_DIR) with every core
# (or $ORVANE_JOBS jobs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
type="${ORVANE_BUILD_TYPE:-Release}"
# Paths below the repository reach ccache as relative ones, so that checkouts in
# other folders share its cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$build" --parallel "${ORVANE_JOBS:-$(nproc)}"
