#!/usr/bin/env bash
# Resolve on a private X server, opened by zvosprey at a paper jam whose
# action is AutoResolve: the window shows the trap with Auto-Resolve
# checked (its picture goes to PICTURES), then, since the scanner reports
# no error, closes itself after the settle time and the run goes on.
#   resolve_display_test.sh ZVOSPREY REGSVR32 PLUGINS XVFB_SERVER_SH PICTURES
set -euo pipefail
zvosprey=$1 regsvr32=$2 plugins=$3 pictures=$5
bin=$(dirname "$zvosprey")
source "$4"
mkdir -p "$ZIVRA_ROOT/c/WINDOWS" "$pictures"
"$regsvr32" /s "$bin/OspreyHub.dll"
"$regsvr32" /s "$bin/OspreyTraps.dll"
"$regsvr32" /s "$bin/ZViewLib.ocx"
"$plugins" -RegServer
"$bin/OspreyViewer" -RegServer
"$bin/Resolve" -RegServer
printf '[Actions]\r\nTrap-OutOfPaper=2\r\n' >"$ZIVRA_ROOT/c/WINDOWS/Default traps.cts"
start_xvfb

ZIVRA_DISPLAY=x11 "$zvosprey" --stop-mode 1 ok,-38,ok >run.out 2>&1 &
program=$!
# The run reaches the paper jam after the board and the plug-ins start.
window=
for _ in $(seq 600); do
  window=$(xdotool search --name '^Clearvane Auto Resolve Manager$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || { echo "no resolution window showed"; cat run.out; exit 1; }
sleep 0.3
photograph "$window" "$pictures/resolve_paper_jam.png"
for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
wait "$program" || { echo "zvosprey exited with $?"; cat run.out; exit 1; }
program=
grep -qx 'page 2: trap 0x2FFDA action 8 code 3 status 0' run.out || { echo "the paper jam was not resolved"; cat run.out; exit 1; }
echo "Resolve on X: shown at the paper jam, resolved by itself, the run went on"
