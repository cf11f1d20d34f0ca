#!/usr/bin/env bash
# The page controls registered as a person registers them, with regsvr32:
# each ProgID names its class, whose in-process server is the library and
# whose type library is registered under its fixed id; regsvr32 /u takes the
# ProgID away again.
#   register_test.sh REGSVR32 JOBRESULTS DUALDISPLAY TABBEDDIALOG
set -euo pipefail
regsvr32=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT"
classes=$ZIVRA_ROOT/c/WINDOWS/SYSTEM32/CONFIG/HKEY_CLASSES_ROOT.reg
value() {
  KEY="K $1" NAME=$2 awk '
    BEGIN { key = ENVIRON["KEY"]; name = ENVIRON["NAME"] }
    $0 == key { inside = 1; next }
    /^K / { inside = 0 }
    inside && name == "" && substr($0, 1, 3) == "V  " { print $3; exit }
    inside && name != "" && $2 == name { print $4; exit }' "$classes" | xxd -r -p | tr -d '\0'
}
check() {  # LIBRARY PROGID CLSID TYPELIB
  "$regsvr32" "$1" >/dev/null
  [ "$(value "$2\\CLSID" '')" = "$3" ] || { echo "$2 names no class $3" >&2; exit 1; }
  [ "$(value "CLSID\\$3\\ProgID" '')" = "$2" ]
  [ "$(value "CLSID\\$3\\InprocServer32" '')" = "$1" ] || { echo "$2: server is $(value "CLSID\\$3\\InprocServer32" '')" >&2; exit 1; }
  [ "$(value "CLSID\\$3\\TypeLib" '')" = "$4" ]
  grep -qxF "K TypeLib\\$4" "$classes" || { echo "type library $4 of $2 not registered" >&2; exit 1; }
  echo "$2 registered"
}
check "$2" ZJobResultColComponent.ZJobResultCol '{5E2B7C33-1A64-4D2F-8B3E-610A9C472004}' \
  '{5E2B7C30-1A64-4D2F-8B3E-610A9C472001}'
check "$3" ZDualDisplayProject.ZDualDisplay '{5E2B7D43-2B75-4E31-9C4F-721BAD583104}' \
  '{5E2B7D40-2B75-4E31-9C4F-721BAD583101}'
check "$4" ZTabbedDialog.IZTabbedDialog '{5E2B7E53-3C86-4F42-AD50-832CBE694204}' \
  '{5E2B7E50-3C86-4F42-AD50-832CBE694201}'
"$regsvr32" /u "$2" >/dev/null
if grep -qxF 'K ZJobResultColComponent.ZJobResultCol\CLSID' "$classes"; then echo "still registered" >&2; exit 1; fi
echo "register: all checks passed"
