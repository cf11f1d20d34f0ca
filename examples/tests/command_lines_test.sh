#!/usr/bin/env bash
# The manners on its command line of every program a person runs: --help
# prints the usage to standard output and exits 0; a wrong option prints the
# usage to standard error and exits 2; a missing input (a page, a script, the machine
# root's Zivra200.ini) is named with "not found" and a non-zero status.
# Usage: command_lines_test.sh BIN_FOLDER
set -uo pipefail
bin=${1:?bin folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An empty machine root: nothing is installed there.
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT"
missing=$work/missing.tif
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# program | the arguments of a run whose input is missing ("-": none to miss)
cases=(
  "zvstatus|0"
  "zvconvert|$work/out $missing"
  "zvshow|$missing 100 100 $work/out.png"
  "zvcontrols|-"
  "zvprint|Printer $missing"
  "zvscanner|"
  "zvscan|$work/out.tif"
  "zvchain|$work/missing.ini Chain $work/out $missing"
  "zvform|$work/missing.zvf"
  "zvview|$missing"
  "zvdialog|1"
  "zvosprey|-"
  "zvtraps|-"
  "zvtakepage|ZIVRAXXX $work/out.tif"
  "zvisis|$work/out"
  "zvcpl|$work/missing.cpl"
  "zvtwain|-"
  "acbinfo|-"
  "acbload|$work/missing.scr"
  "aspicmd|-"
  "zpmrun|-"
  "mkfwimage|firmware 1.00 $missing $work/out.img"
  "FlashWizard|-"
  "SettingsUploader|-"
  "OspreyViewer|-"
  "OspreyTabDlg|-"
  "Resolve|-"
  "TrapConfig.exe|-"
  "Relay_Server|-"
  "regsvr32|$work/missing.so"
  "coffwrite|-"
)

for row in "${cases[@]}"; do
  program=${row%%|*} args=${row#*|}
  tool=$bin/$program
  out=$("$tool" --help 2>"$work/err"); status=$?
  [ "$status" = 0 ] || fail "$program --help exits with $status"
  grep -q "^usage: $program" <<<"$out" || fail "$program --help prints no usage on standard output"
  [ -s "$work/err" ] && fail "$program --help writes to standard error: $(head -n 1 "$work/err")"
  [ "$(wc -l <<<"$out")" -gt 2 ] || fail "$program --help explains no argument"

  "$tool" --bogus >"$work/out.txt" 2>"$work/err"; status=$?
  [ "$status" = 2 ] || fail "$program --bogus exits with $status, not 2"
  grep -q "^usage: $program" "$work/err" || fail "$program --bogus prints no usage on standard error"
  [ -s "$work/out.txt" ] && fail "$program --bogus writes to standard output"

  [ "$args" = "-" ] && continue
  # shellcheck disable=SC2086
  "$tool" $args >"$work/out.txt" 2>"$work/err"; status=$?
  [ "$status" != 0 ] || fail "$program with a missing input exits with 0"
  grep -qi "not found" "$work/out.txt" "$work/err" || fail "$program does not say what was not found: $(cat "$work/err")"
done

[ "$failures" = 0 ] || exit 1
echo "command lines: ${#cases[@]} programs answer --help, a wrong option and a missing input"
