#!/usr/bin/env bash
# Configures and builds Orvane into ./build (or $ORVANE_BUILD_DIR) with every core
# (or $ORVANE_JOBS jobs).
#
#   scripts/build.sh [--sanitize] [--target TARGET]... [CMAKE OPTION]...
#
# --sanitize builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (ORVANE_SANITIZE) into ./build-asan (or $ORVANE_BUILD_DIR) instead.
# --target builds only that target and what it needs (./run.sh builds orvane-demo);
# without one, everything is built. CMake options (-D...) configure the folder again.
# Otherwise the folder is configured only when it is new, when $ORVANE_BUILD_TYPE
# changed, or when a file was added to or removed from the resource folders, whose
# files are listed when the build is configured (resources/CMakeLists.txt); a change
# of a CMake file makes the build configure again by itself.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
type="${ORVANE_BUILD_TYPE:-Release}"
# Paths below the repository reach ccache as relative ones, so that checkouts in
# other folders share its cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

targets=()
options=()
sanitize=
while (($#)); do
  if [[ $1 == --sanitize ]]; then
    sanitize=sanitize
    shift
  elif [[ $1 == --target && $# -ge 2 ]]; then
    targets+=(--target "$2")
    shift 2
  else
    options+=("$1")
    shift
  fi
done

if [[ -n $sanitize ]]; then
  build="${ORVANE_BUILD_DIR:-$root/build-asan}"
else
  build="${ORVANE_BUILD_DIR:-$root/build}"
fi

# Written after each configure: the build type it configured, followed by
# "sanitize" for a sanitizer build.
stamp="$build/.orvane-configured"
configured="$type${sanitize:+ $sanitize}"
needs_configure() {
  [[ ${#options[@]} -gt 0 || ! -f $build/build.ninja || ! -f $stamp ]] && return 0
  [[ $(<"$stamp") == "$configured" ]] || return 0
  [[ -n $(find "$root/resources/common" "$root/resources/themes" -type d -newer "$stamp" -print -quit) ]]
}
if needs_configure; then
  # The sanitizers are switched off again only in a folder that had them.
  if [[ -n $sanitize ]]; then
    options=(-DORVANE_SANITIZE=ON "${options[@]}")
  elif [[ -f $stamp && $(<"$stamp") == *" sanitize" ]]; then
    options=(-DORVANE_SANITIZE=OFF "${options[@]}")
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}" >/dev/null
  printf '%s\n' "$configured" >"$stamp"
fi
cmake --build "$build" --parallel "${ORVANE_JOBS:-$(nproc)}" "${targets[@]}"
