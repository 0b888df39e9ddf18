#!/usr/bin/env bash
# scripts/build.sh and ./run.sh, copied into a repository of their own, with a cmake,
# an install step and a demo script that only record how they are called: the build
# folder is configured once and then only when it must be, a sanitizer build has its
# own folder and option, and ./run.sh builds only what its demo runs before it starts
# the demo.
#
#   build_and_run_test.sh <repository>
set -euo pipefail
source_root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

repo="$work/repo"
mkdir -p "$repo/scripts" "$repo/resources/common/icons" "$repo/resources/themes/dark" "$work/bin"
echo '<svg/>' >"$repo/resources/common/icons/home.svg"
find "$repo/resources" -type d -exec touch -d '2 minutes ago' {} +
cp "$source_root/run.sh" "$repo/"
cp "$source_root/scripts/build.sh" "$repo/scripts/"
calls="$work/calls"
export CALLS="$calls" PATH="$work/bin:$PATH" ORVANE_BUILD_DIR="$work/build"
unset ORVANE_BUILD_TYPE
record() {
  printf '#!/bin/sh\necho "%s${*:+ $*}" >>"$CALLS"\n%s\n' "$1" "${2:-}" >"$3"
  chmod +x "$3"
}
# A configure leaves the build folder's build file behind, as CMake's does.
record cmake 'if [ "$1" = -S ]; then mkdir -p "$4"; : >"$4/build.ninja"; fi' "$work/bin/cmake"
record install-deps '' "$repo/scripts/install-deps.sh"
record demo '' "$repo/scripts/demo.sh"

failures=0
# step <what> <expected calls, one a line> <command...>
step() {
  local what="$1" expected="$2"
  shift 2
  : >"$calls"
  "$@" >/dev/null
  local got
  got="$(<"$calls")"
  if [[ $got != "$expected" ]]; then
    printf 'FAIL: %s\n  expected:\n%s\n  got:\n%s\n' "$what" "$expected" "$got" >&2
    failures=$((failures + 1))
  fi
}

configure="cmake -S $repo -B $work/build -G Ninja -DCMAKE_BUILD_TYPE=Release"
build="cmake --build $work/build --parallel 2"
export ORVANE_JOBS=2

step "a new folder is configured" "$configure
$build" "$repo/scripts/build.sh"
step "nothing changed: built only" "$build" "$repo/scripts/build.sh"
step "one target" "$build --target orvane" "$repo/scripts/build.sh" --target orvane
step "options configure again" "$configure -DORVANE_UNITY_BUILD=OFF
$build" "$repo/scripts/build.sh" -DORVANE_UNITY_BUILD=OFF
step "another build type configures again" "cmake -S $repo -B $work/build -G Ninja -DCMAKE_BUILD_TYPE=Debug
$build" env ORVANE_BUILD_TYPE=Debug "$repo/scripts/build.sh"
step "back to the first build type" "$configure
$build" "$repo/scripts/build.sh"
# The resource folders are listed when the build is configured.
echo '<svg></svg>' >"$repo/resources/common/icons/home.svg"
step "a resource file edited: built only" "$build" "$repo/scripts/build.sh"
touch -d '1 minute ago' "$work/build/.orvane-configured"
touch "$repo/resources/themes/dark/new-icon.svg"
step "a resource file added: configured again" "$configure
$build" "$repo/scripts/build.sh"
step "--sanitize configures with the sanitizers" "$configure -DORVANE_SANITIZE=ON
$build" "$repo/scripts/build.sh" --sanitize
step "--sanitize again: built only" "$build" "$repo/scripts/build.sh" --sanitize
step "without it: configured without them" "$configure -DORVANE_SANITIZE=OFF
$build" "$repo/scripts/build.sh"
step "--sanitize builds in build-asan by default" "cmake -S $repo -B $repo/build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_SANITIZE=ON
cmake --build $repo/build-asan --parallel 2" env -u ORVANE_BUILD_DIR "$repo/scripts/build.sh" --sanitize
step "run.sh builds the demo's target, then starts the demo" "install-deps
$build --target orvane-demo
demo --lang en" "$repo/run.sh" --lang en

exit $((failures > 0))
