#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb) managed by openbox, so that
# moving, resizing, maximising and minimising go through a real window manager, with
# trayer as the notification area (system tray) when it is installed; tests that need
# the tray skip without it. The screen is 1600x1200 unless ORVANE_TEST_SCREEN gives
# another size (as "1280x800"). Exits 77 (skipped) when Xvfb or openbox is not installed.
# The tests wait for openbox themselves (it announces itself on the root window).
# Listing a program's cases (--gtest_list_tests, which ctest asks for to find them)
# needs no display: the program then runs directly.
set -uo pipefail
for argument in "$@"; do
  [[ $argument == --gtest_list_tests ]] && exec "$@"
done
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

work="$(mktemp -d)"
cleanup() {
  [[ -n ${tray_pid:-} ]] && kill "$tray_pid" 2>/dev/null
  [[ -n ${wm_pid:-} ]] && kill "$wm_pid" 2>/dev/null
  [[ -n ${x_pid:-} ]] && kill "$x_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the descriptor named by
# -displayfd once it listens there, so servers started at once by parallel tests
# never share a number. A loaded machine may take a while to start it.
Xvfb -displayfd 3 -screen 0 "${ORVANE_TEST_SCREEN:-1600x1200}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
x_pid=$!
for _ in $(seq 1200); do
  [[ -s $work/display ]] && break
  kill -0 "$x_pid" 2>/dev/null || break
  sleep 0.05
done
[[ -s $work/display ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"

HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
export ORVANE_TEST_WM_PID=$wm_pid
export QT_QPA_PLATFORM=xcb
if command -v trayer >/dev/null; then
  # A small panel at the bottom right that reserves no screen space, so that the
  # available area stays the whole screen.
  trayer --edge bottom --align right --widthtype request --height 24 --SetPartialStrut false \
    >"$work/trayer.log" 2>&1 &
  tray_pid=$!
fi
"$@"
