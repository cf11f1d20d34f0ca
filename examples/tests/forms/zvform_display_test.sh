#!/usr/bin/env bash
# zvform --display as a user runs it: the form shows on an X server (a
# private Xvfb), and the screen's picture of its window equals the PNG the
# script writes of the form; without a server to open it exits with 1.
#   zvform_display_test.sh ZVFORM REGSVR32 CONTROL
set -euo pipefail
zvform=$1 regsvr32=$2 control=$3
work=$(mktemp -d)
xvfb_pid=
zvform_pid=
cleanup() {
  [ -z "$zvform_pid" ] || kill "$zvform_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT"
"$regsvr32" "$control" >/dev/null
cd "$work"

# A display that cannot be opened: one line on stderr, status 1.
printf 'create A ZTEST.ZTestCtrl.1\n' >one.zvs
status=0
DISPLAY=:4097 "$zvform" --display one.zvs >/dev/null 2>none.err || status=$?
[ "$status" = 1 ]
[ "$(wc -l <none.err)" = 1 ]

# A private server; it writes its display number when it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 150); do [ -s display.txt ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 display.txt)"

cat >shown.zvs <<'SCRIPT'
create View1 ZTEST.ZTestCtrl.1 10 10 20 20
create View2 ZTEST.ZTestCtrl.1 70 40 20 20
set View2.BackColor 255
mode run
picture form.png
save ready.zvf
pump 30000
SCRIPT
"$zvform" --display shown.zvs >out.txt 2>err.txt &
zvform_pid=$!
for _ in $(seq 150); do [ -e ready.zvf ] && break; sleep 0.1; done
[ -e ready.zvf ] || { echo "zvform did not run its script"; cat err.txt out.txt; exit 1; }
window=$(xdotool search --name '^zvform$' | head -n 1)
[ -n "$window" ]
xwd -id "$window" -silent | xwdtopnm >screen.ppm 2>/dev/null
pngtopnm form.png >form.ppm
difference=$(compare -metric AE screen.ppm form.ppm null: 2>&1 || true)
[ "$difference" = 0 ] || { echo "the screen differs from the PNG in $difference pixels"; exit 1; }
echo "zvform --display: all checks passed"
