#!/usr/bin/env bash
# zvform on the test control as a user runs it: the golden output and the
# form file it saves, the picture it takes (read back with netpbm), and the
# exit statuses of a failed expect, of a broken form file and of a line the
# host cannot run.
#   zvform_test.sh ZVFORM REGSVR32 CONTROL SAMPLES
set -euo pipefail
zvform=$1 regsvr32=$2 control=$3 samples=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT"
"$regsvr32" "$control" >/dev/null
cd "$work"

"$zvform" "$samples/test_control.zvs" >out.txt
diff -u "$samples/test_control.out" out.txt
diff -u "$samples/test_control.zvf" two.zvf

# The picture: the form's size, and each control's frame at its site.
[ "$(pngtopnm form.png | pnmfile)" = "stdin:	PPM raw, 400 by 300  maxval 255" ]
pixel() { pngtopnm form.png | pnmcut -left "$1" -top "$2" -width 1 -height 1 | pnmnoraw | tail -n 1 | tr -s ' ' | sed 's/^ //;s/ $//'; }
[ "$(pixel 10 10)" = "0 0 128" ]
[ "$(pixel 109 33)" = "0 0 128" ]
[ "$(pixel 12 12)" = "200 0 0" ]
[ "$(pixel 200 200)" = "255 255 255" ]

# A failed expect: status 1, and the script goes on.
printf 'create A ZTEST.ZTestCtrl.1\nexpect A.Count 5\nget A.Count\n' >expect.zvs
status=0
"$zvform" expect.zvs >expect.txt || status=$?
[ "$status" = 1 ]
diff -u - expect.txt <<'OUT'
expect failed: A.Count is 0, not 5
A.Count = 0
OUT

# A broken form file: its line, and nothing created.
printf 'ZVFORM 1\nbegin A ZTEST.ZTestCtrl.1 0 0 9 9\n  Count = twelve\nend\n' >broken.zvf
printf 'load broken.zvf\nget A.Count\n' >broken.zvs
"$zvform" broken.zvs >broken.txt
diff -u - broken.txt <<'OUT'
error: broken.zvf: line 3: bad value of Count
error: no control A
OUT

# A line the host cannot run: status 2, named on stderr.
printf 'create A ZTEST.ZTestCtrl.1\nfrobnicate A\n' >bad.zvs
status=0
"$zvform" bad.zvs >bad.txt 2>bad.err || status=$?
[ "$status" = 2 ]
grep -q "bad.zvs line 2: unknown command frobnicate" bad.err
echo "zvform: all checks passed"
