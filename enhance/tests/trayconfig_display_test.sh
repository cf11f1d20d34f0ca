#!/usr/bin/env bash
# The tray's "Configure..." on a private X server: the module's test picks
# it, the real TrapConfig.exe opens on the X server, and this script types
# Missing Corner's threshold 25 and clicks "&Save" as a person would. The
# test then sees the module read the new value and go on with the next page.
#   trayconfig_display_test.sh OSPREY_TESTS XVFB_SERVER_SH
set -euo pipefail
tests=$1
source "$2"
start_xvfb

ZV_TRAYCONFIG_ON_X=1 "$tests" --gtest_filter='ModuleTray.ConfigureStartsTrapConfigWhoseSaveReachesTheNextPage' \
  >tray.out 2>&1 &
program=$!
window=$(find_window "Clearvane Administration Utility") || { cat tray.out; exit 1; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.4; }
click 190 137                       # Missing Corner, Threshold
xdotool type --delay 80 25; sleep 0.3
click 211 297                       # &Save
wait "$program" || { echo "the module's test failed"; cat tray.out; exit 1; }
program=
grep -q '\[  PASSED  \] 1 test' tray.out || { echo "the test did not run"; cat tray.out; exit 1; }
echo "TrapConfig started from the tray on X: threshold saved, the module reloaded it"
