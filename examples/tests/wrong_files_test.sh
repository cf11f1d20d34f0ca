#!/usr/bin/env bash
# The wrong files a person names by mistake, given to every program at each
# place it takes one. Each row is a program and its arguments with the file
# in them; each is run against each kind of wrong file (a folder, a FIFO
# that nobody writes, a device, a sparse file of 4 GiB, a file the user may
# not read, a missing file, an empty one where the file cannot be empty).
# Every run must end on its own with a status that is no success and no
# crash, without its memory growing past a bound, and say on standard error
# which file is wrong and what it is or why it cannot be read.
#   wrong_files_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
sample=$(cd "$(dirname "$0")/../sample" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Reached by the user the unreadable files hold back, as is all it writes.
chmod 755 "$work"
mkdir -m 777 "$work/out" "$work/given"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A run that would read a file whole grows past this; every run that checks
# its file first stays far below it. Under the address sanitizer, which
# reserves more address space than any limit would allow, its own RSS limit
# ends such a run instead.
case $(ldd "$bin/zvstatus" 2>/dev/null) in
  *libasan*)
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=1536"
    limit_memory() { :; }
    ;;
  *) limit_memory() { ulimit -v 4194304; } ;;
esac

# A machine root of its own for each run: the sample's Zivra200.ini with the
# build's filters and modules.
fresh_root() {
  export ZIVRA_ROOT=$work/root
  rm -rf "$ZIVRA_ROOT"
  mkdir -p "$ZIVRA_ROOT/c/WINDOWS"
  sed "s|^FilterPath=.*|FilterPath=$bin|; s|^ZPMPath=.*|ZPMPath=$bin|" "$sample/Zivra200.ini" \
    >"$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
  chmod -R a+rwX "$ZIVRA_ROOT"
}

# Puts a wrong file of the kind at PATH.
make_wrong() {
  local kind=$1 path=$2
  rm -rf "$path"
  mkdir -p "$(dirname "$path")"
  case $kind in
    folder) mkdir "$path" ;;
    fifo) mkfifo "$path" ;;
    device) ln -s /dev/zero "$path" ;;
    huge) : >"$path" && truncate -s 4G "$path" ;;
    locked) echo "not for you" >"$path" && chmod 000 "$path" ;;
    missing) ;;
    empty) : >"$path" ;;
  esac
}

# What a message about a wrong file of the kind says.
words_of() {
  case $1 in
    folder) echo "is a folder" ;;
    fifo) echo "is a FIFO" ;;
    device) echo "is a device" ;;
    huge) echo "is too large" ;;
    locked) echo "permission denied" ;;
    missing) echo "not found" ;;
    empty) echo "is empty" ;;
  esac
}

# Runs the program of a row, the user the locked file holds back for that
# kind (the tests run as root, whom no permission holds back).
run() {
  local kind=$1
  shift
  local as=()
  [ "$kind" = locked ] && [ "$(id -u)" = 0 ] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  # timeout only guards against a run that waits for ever or reads for
  # ever (status 124 fails the case): every case answers at once.
  (
    limit_memory
    cd "$work/out" && exec timeout -k 10 300 "${as[@]}" "$@"
  ) </dev/null >"$work/run.out" 2>"$work/run.err"
}

# One case: the row's arguments with @ for the wrong file (or the wrong file
# at the row's place under the machine root), @script for a script whose one
# line is the row's line with @ in it.
check() {
  local kind=$1 place=$2 args=$3 line=$4
  fresh_root
  local wrong=$work/given/named.dat
  [ "$place" != - ] && wrong=$ZIVRA_ROOT/$place
  make_wrong "$kind" "$wrong"
  printf '%s\n' "${line//@/$wrong}" >"$work/given/line.script"
  chmod 644 "$work/given/line.script"
  local -a argv
  read -r -a argv <<<"$args"
  local i
  for i in "${!argv[@]}"; do
    case ${argv[$i]} in
      @script) argv[i]=$work/given/line.script ;;
      @) argv[i]=$wrong ;;
    esac
  done
  argv[0]=$bin/${argv[0]}
  run "$kind" "${argv[@]}"
  local status=$? what="$args ($kind)"
  [ "$place" != - ] && what="$args ($kind at $place)"
  local said
  said=$(cat "$work/run.err")
  case $status in
    0) fail "$what ends with 0" ;;
    124 | 137) fail "$what did not end on its own" ;;
    125 | 126 | 127) fail "$what did not run ($status): $said" ;;
    *) [ "$status" -ge 128 ] && fail "$what was killed by signal $((status - 128)): $said" ;;
  esac
  case $said in
    *AddressSanitizer* | *"runtime error:"* | *"rss limit"* | *bad_alloc*) fail "$what: $said" ;;
  esac
  case $said in
    *"$(basename "$wrong")"*) ;;
    *) fail "$what does not name $(basename "$wrong"): $said" ;;
  esac
  grep -qiF "$(words_of "$kind")" "$work/run.err" || fail "$what does not say \"$(words_of "$kind")\": $said"
  rm -rf "$wrong"
}

all="folder fifo device huge locked missing"
there="folder fifo device huge locked"

# ---------------------------------------------------------------- files named to read
# kinds | the place of a file read by its own name (- for the file named in
# the arguments) | program and arguments | the line of @script
named_to_read=(
  "$all|-|aspicmd cdb 0a 00 00 00 04 00 -out @|"
  "$all|-|mkfwimage firmware 1.0 @ $work/out/fw.img|"
  "$all empty|-|zvscanner --load @|"
  "$all empty|-|zvscan --load @ $work/out/scan.tif|"
  "$all empty|-|zvdialog --load @ 1|"
  "$all empty|-|acbload @|"
  "$all|-|zvform @|"
  "$all|-|zvform @script|load @"
  "$all empty|-|zvform @script|board-load \"@\""
  "$all|-|regsvr32 @|"
  "$all|-|zvcpl @|"
  "$all|-|zvdialog --module @|"
  "$all|-|zpmrun @|"
  "$all|-|zvtwain --source @ --identity|"
  "$all|-|zvchain @ Chain $work/out $work/out/page.tif|"
  "$all|-|zvchain $work/given/chain.ini Chain $work/out @|"
  "$all|-|zvprint Printer @|"
  "$all|-|zvview @|"
  "$all|-|zvview --zones @ $work/given/page.tif|"
  "$all|-|zvconvert $work/out @|"
  "$all|-|zvconvert --document $work/out/document.tif @|"
  "$all|-|zvconvert --clean @ Cleanup $work/out $work/given/page.tif|"
  "$all|-|zvshow @ 100 100 $work/out/show.png|"
  "$all|c/WINDOWS/Zivra200.ini|zvstatus|"
  "$there|c/WINDOWS/Default traps.cts|zvtraps|"
  "$there|c/WINDOWS/Default traps.cts|zvtraps set PaperJam action 1|"
  "$there|c/WINDOWS/SYSTEM32/CONFIG/HKEY_LOCAL_MACHINE.reg|zvcpl --open ZCM310.cpl|"
  "$there|c/WINDOWS/Zivra200.ini|zvcpl --open ZSM310.cpl|"
)

sed '/^;/d' "$sample/border_chain.ini" >"$work/given/chain.ini"
pbmmake -white 32 32 | pnmtotiff -g4 >"$work/given/page.tif" 2>/dev/null
chmod 644 "$work/given/chain.ini" "$work/given/page.tif"

cases=0
for row in "${named_to_read[@]}"; do
  IFS='|' read -r kinds place args line <<<"$row"
  for kind in $kinds; do
    check "$kind" "$place" "$args" "$line"
    cases=$((cases + 1))
  done
done

[ "$failures" = 0 ] || exit 1
echo "wrong files: $cases cases of ${#named_to_read[@]} rows refused with the file named"
