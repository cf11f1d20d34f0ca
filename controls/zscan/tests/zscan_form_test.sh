#!/usr/bin/env bash
# The scan control as a user meets it: registered with regsvr32 (its ProgID,
# misc status and the older class id treated as the current one), created by
# its ProgID on a form at design time, where the form's picture shows its
# design bitmap at its site, and in run mode its version and errors.
#   zscan_form_test.sh ZVFORM REGSVR32 ZSCAN
set -euo pipefail
zvform=$1 regsvr32=$2 zscan=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT"
"$regsvr32" "$zscan" >/dev/null
cd "$work"

# What regsvr32 left in the registry (HKEY_CLASSES_ROOT's file): a value of
# a key, "" for the key's default value.
classes=$ZIVRA_ROOT/c/WINDOWS/SYSTEM32/CONFIG/HKEY_CLASSES_ROOT.reg
value() {
  KEY="K $1" NAME=$2 awk '
    BEGIN { key = ENVIRON["KEY"]; name = ENVIRON["NAME"] }
    $0 == key { inside = 1; next }
    /^K / { inside = 0 }
    inside && name == "" && substr($0, 1, 3) == "V  " { print $3; exit }
    inside && name != "" && $2 == name { print $4; exit }' "$classes" | xxd -r -p | tr -d '\0'
}
current='{7A1C3D40-0008-11D2-8E5B-0060972A4C31}'
older='{3B5E2A30-9C41-11CF-A27D-0020AF5E186B}'
[ "$(value 'ZSCAN.ZscanCtrl.1\CLSID' '')" = "$current" ]
[ "$(value "CLSID\\$current\\ProgID" '')" = "ZSCAN.ZscanCtrl.1" ]
[ "$(value "CLSID\\$current" '')" = "ZScan Control" ]
[ "$(value "CLSID\\$current\\MiscStatus\\1" '')" = "132497" ]  # 0x20591
[ "$(value "CLSID\\$current\\InprocServer32" ThreadingModel)" = "Apartment" ]
[ "$(value "CLSID\\$older\\TreatAs" '')" = "$current" ]
if grep -qxF "K CLSID\\$current\\TreatAs" "$classes"; then echo "the current class has an alias" >&2; exit 1; fi

cat >form.zvs <<'SCRIPT'
create Scan1 ZSCAN.ZscanCtrl.1 40 30 28 28
expect-error 394 get Scan1.ScanDpiCap
picture form.png
mode run
get Scan1.ProductVersion
get Scan1.ScanDpiCap
expect-error 383 set Scan1.ScanDpiCap 1
expect-error 20233 get Scan1.PEHBitmap
expect-error 70 get Scan1.PSFileName
SCRIPT
"$zvform" form.zvs >out.txt
grep -qx 'Scan1.ProductVersion = "3.30.30"' out.txt
grep -qx 'Scan1.ScanDpiCap = 8191' out.txt

# The design bitmap (28 x 28) at the site: its black frame, the scanner
# glass, the page and the red light bar.
pixel() { pngtopnm form.png | pnmcut -left "$1" -top "$2" -width 1 -height 1 | pnmnoraw | tail -n 1 | tr -s ' ' | sed 's/^ //;s/ $//'; }
[ "$(pixel 40 30)" = "0 0 0" ]
[ "$(pixel 67 57)" = "0 0 0" ]
[ "$(pixel 46 36)" = "160 200 220" ]
[ "$(pixel 49 37)" = "255 255 255" ]
[ "$(pixel 44 53)" = "200 30 30" ]
[ "$(pixel 100 100)" = "255 255 255" ]
echo "zscan form: all checks passed"
