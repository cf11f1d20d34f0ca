#!/bin/bash
# The example board load as a person runs it: examples/board/load_board.sh
# through acbload against the simulated bus. Every line must be done, each
# primitive must report its version, and a script that names a missing file
# must end with that status.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
example=$here/../../../examples/board
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }

example_run() {
  out=$(bash "$example/load_board.sh" "$bin" 2>&1) || fail "the example load exits with $?"
  for said in ' 3 : OPEN ENGINE1' 'Board Type   : TX3090' 'OS version is: 3.5' \
              '9 : LOADPRIM SCANNER FUJITSU 3096G ID3 LUN0 FRONT 8 BB_REM' '** front align:  8 **' \
              'Loading LCA PRINTER.LCA' 'Id is: 80500001' 'Font load size = 0x800' 'File load size = 0x100' \
              'acbload: 14 lines done, status 0x00000000: success'; do
    grep -qF -- "$said" <<<"$out" || fail "missing: $said"
  done
  [ "$(grep -c 'Driver version is:' <<<"$out")" -eq 4 ] || fail "four primitives report their versions"
}
example_run
# The same load on a Windows 98 machine, through the virtual device.
export ZIVRA_WINDOWS=98
example_run
unset ZIVRA_WINDOWS

# A line that names a missing file ends the run with its status.
printf 'OPEN ENGINE1\nDIR \\ACB\\BIN\nLOADOS\nSTARTOS\nLOADTASK 80500002 MISSING.OUT\nREM never\n' \
  > "$root/c/ACB/BIN/BROKEN.SCR"
out=$("$bin/acbload" 'C:\ACB\BIN\BROKEN.SCR' 2>&1)
[ $? -eq 1 ] || fail "a failed script exits with 1"
grep -qF 'acbload: 4 lines done, status 0x40001010: Host Error: Cannot open file' <<<"$out" || fail "failed status"
grep -qF 'REM NEVER' <<<"$out" && fail "the run went past the failed line"

# A script longer than one call of the loader runs to its end, its last
# line too, which fails here.
{
  printf 'OPEN ENGINE1\nDIR \\ACB\\BIN\nLOADOS\nSTARTOS\n'
  for i in $(seq 8000); do echo "REM line $i"; done
  printf 'LOADTASK 80500002 MISSING.OUT\n'
} > "$root/c/ACB/BIN/LONG.SCR"
out=$("$bin/acbload" 'C:\ACB\BIN\LONG.SCR' 2>&1)
[ $? -eq 1 ] || fail "the failing line after 8,000 lines makes the run fail"
grep -qF 'acbload: 8004 lines done, status 0x40001010: Host Error: Cannot open file' <<<"$out" ||
  fail "every line of an 8,005-line script runs"

out=$("$bin/acbload" 2>&1)
[ $? -eq 2 ] || fail "usage exit code"
echo "acbload: all checks passed"
