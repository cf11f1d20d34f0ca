#!/usr/bin/env bash
# The correction dialog's two input controls in zvform as the dialog's code
# drives them: forms/pairpicker.zvf and forms/textnum.zvf print what their
# golden outputs hold (the events, the errors of refused puts, the values
# read back), and the picker's refused Y baseline shows its box.
#   zvform_user_controls_test.sh ZVFORM REGSVR32 FORMS PAIRPICKER TEXTNUM
set -euo pipefail
zvform=$1 regsvr32=$2 forms=$3 pairpicker=$4 textnum=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT"
"$regsvr32" "$pairpicker" >/dev/null
"$regsvr32" "$textnum" >/dev/null
cd "$work"

for form in pairpicker textnum; do
  "$zvform" "$forms/$form.zvf" >"$form.txt" 2>"$form.err" || { echo "$form.zvf exits with $?"; cat "$form.err"; exit 1; }
  diff -u "$forms/$form.out" "$form.txt"
done
# The box the picker shows for a Y baseline of 150 (on standard error), its
# lines parted by CR LF.
tr -d '\r' <pairpicker.err >box.txt
grep -qx "MessageBox \[PairPickerProj\] Lower = 0" box.txt || { echo "no box for the Y baseline"; cat box.txt; exit 1; }
grep -qx "Upper = 100" box.txt
grep -qx "Input = 150 -> 1" box.txt
echo "zvform: the pair picker and the numeric text box as their golden outputs"
