#!/usr/bin/env bash
# zvcpl, the Control Panel, as a person runs it: it lists the applets of
# ZCM310.cpl, opens the engine wizard headless (a picture of its first page,
# then Cancel), refuses wrong arguments and missing libraries, and on a
# private X server shows both wizards, which take Alt+N and Escape from the
# keyboard and a click on the source applet's Remove; their screenshots go
# to PICTURES.
#   zvcpl_test.sh ZVCPL PICTURES
set -euo pipefail
zvcpl=$1
pictures=$2
source "$(dirname "$0")/../xvfb_server.sh"
mkdir -p "$pictures"

"$zvcpl" ZCM310.cpl >list.txt
grep -qx '0: ZCM (32-bit) | Configures Zivra engines | icon 605' list.txt
grep -qx '1 applet' list.txt

# The source applet, on a machine with one source and one engine.
mkdir -p "$ZIVRA_ROOT/c/WINDOWS"
printf '[Defaults]\r\nDirectory=C:\\ZIVRA\\DRIVERS\r\n[Sources32_200]\r\nDesk=disk1|ENGINE0\r\n[Engines32_200]\r\nENGINE0=Accelerator board\r\n[disk1]\r\nType=Source-Disk\r\nImageSource=ACBDISK\r\n' \
  >"$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
"$zvcpl" ZSM310.cpl >zsm.txt
grep -qx '0: ZSM (32-bit) | Configures Zivra Sources | icon 139' zsm.txt
"$zvcpl" --png "$pictures/zvcpl_zsm_headless.png" --open ZSM310.cpl >zsm_open.txt
grep -qx 'ZSM (32-bit): opened, answer 0' zsm_open.txt
grep -q '^Desk=' "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"

"$zvcpl" --png "$pictures/zvcpl_zcm_headless.png" --open ZCM310.cpl >open.txt
grep -qx 'ZCM (32-bit): opened, answer 0' open.txt
test -s "$pictures/zvcpl_zcm_headless.png"
# Loading the applet installed and started the board driver's service.
grep -q '^K System\\CurrentControlSet\\Services\\Acb$' "$ZIVRA_ROOT/c/WINDOWS/SYSTEM32/CONFIG/HKEY_LOCAL_MACHINE.reg"

status=0
"$zvcpl" --open 2>usage.txt || status=$?
[ "$status" -eq 2 ] && grep -q '^usage: zvcpl' usage.txt
status=0
"$zvcpl" NOSUCH.cpl 2>missing.txt || status=$?
[ "$status" -eq 1 ] && grep -q 'cannot load NOSUCH.cpl' missing.txt
status=0
"$zvcpl" --open 3 ZCM310.cpl 2>index.txt || status=$?
[ "$status" -eq 1 ] && grep -q 'there is no applet 3' index.txt

start_xvfb
"$zvcpl" --display --open ZCM310.cpl >shown.txt &
program=$!
window=$(find_window "Zivra Configuration Manager")
sleep 1
window=$(find_window "Zivra Configuration Manager")
photograph "$window" "$pictures/zvcpl_zcm_on_x.png"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key alt+n
sleep 1
window=$(find_window "Zivra Configuration Manager")
photograph "$window" "$pictures/zvcpl_zcm_engines_on_x.png"
xdotool key Escape
wait "$program"
program=
grep -qx 'ZCM (32-bit): opened, answer 0' shown.txt

# The source applet on the X server: Alt+N shows the source list with the
# first source chosen, a click on Remove removes it, and Escape (Cancel)
# puts it back.
ini="$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
"$zvcpl" --display --open ZSM310.cpl >zsm_shown.txt &
program=$!
window=$(find_window "ZSM")
sleep 1
window=$(find_window "ZSM")
photograph "$window" "$pictures/zvcpl_zsm_on_x.png"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key alt+n
sleep 1
photograph "$window" "$pictures/zvcpl_zsm_sources_on_x.png"
# A loaded machine may show the list late: the click is given again until
# the source goes (on the first page the spot holds only text).
for _ in $(seq 10); do
  xdotool mousemove --window "$window" 370 172 click 1
  sleep 1
  grep -q '^Desk=' "$ini" || break
done
photograph "$window" "$pictures/zvcpl_zsm_removed_on_x.png"
if grep -q '^Desk=' "$ini"; then
  echo "a click on Remove on the X server did not remove the source" >&2
  exit 1
fi
xdotool key Escape
wait "$program"
program=
grep -qx 'ZSM (32-bit): opened, answer 0' zsm_shown.txt
grep -q '^Desk=disk1|ENGINE0' "$ini"
echo "zvcpl: the applets listed, opened headless and on the X server"
