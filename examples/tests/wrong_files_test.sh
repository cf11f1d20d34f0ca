#!/usr/bin/env bash
# The wrong files a person names by mistake, one table over the programs a
# person runs, in two parts:
#   - files named to read: each program at each place it takes a file to
#     read, against each kind of wrong file (a folder, a FIFO that nobody
#     writes, a device, a sparse file of 4 GiB, a file the user may not
#     read, a missing file, an empty one where the file cannot be empty).
#     Every run must end on its own with a status that is no success and no
#     crash, without its memory growing past a bound, and say on standard
#     error which file is wrong and what it is or why it cannot be read.
#   - outputs that cannot be written: each program at each output it is
#     named to write, against each kind of output that cannot be written (a
#     folder at the file's name, a missing folder, a folder the user may not
#     write, a file where the folder should be, a full disk). Every run must
#     end with a non-zero status and a line that names the file and the
#     reason, and leave nothing behind: no file half-written, no temporary
#     file beside it.
# Each part runs in a process of its own, with a machine root of its own.
#   wrong_files_test.sh BIN_FOLDER
set -uo pipefail
# The full disk is a file system mounted for the test: in a mount namespace
# of its own where one can be made, so that it goes with the test however
# the test ends.
if [ "$(id -u)" = 0 ] && [ -z "${WRONG_FILES_NAMESPACE:-}" ] && unshare --mount true 2>/dev/null; then
  WRONG_FILES_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

files_named_to_read() {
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
}

outputs_that_cannot_be_written() {
  bin=$(cd "${1:?bin folder}" && pwd)
  here=$(cd "$(dirname "$0")/.." && pwd)
  top=$(mktemp -d /tmp/wrong-files-XXXXXX)
  full=$top/full
  cleanup() {
    mountpoint -q "$full" && umount "$full"
    rm -rf "$top"
  }
  trap cleanup EXIT
  chmod 755 "$top"
  failures=0
  fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

  # A machine root on the simulated board with the TWAIN side installed, one
  # sheet in the feeder, and pages of netpbm's to write out.
  export ZIVRA_ROOT=$top/root
  . "$here/simulated_board.sh"
  . "$here/tests/twain_install.sh"
  simulated_board "$bin" "$here/sample/board"
  # The ISIS driver's source: the board module by file name.
  sed -i 's/^\[Sources32_200\]\r\?$/&\nIsis=mod1|TRN31032.ZPM|engine1;Corvid;CV-20;|Corvid|CV-20/' \
    "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
  paper=$top/paper
  bash "$here/make_scan_pages.sh" "$paper" 1 bitonal 0 >/dev/null 2>&1 || { echo "FAIL: no paper"; exit 1; }
  board_slot "$here/sample/board" "ScannerPages=$paper"
  install_twain "$bin" "$here/sample" >/dev/null || { echo "FAIL: the TWAIN side does not install"; exit 1; }
  unattended_relay
  for ocx in ZScan.ocx ZJobResultCol.ocx; do
    ASAN_OPTIONS=detect_leaks=0 "$bin/regsvr32" /s "$bin/$ocx" || { echo "FAIL: $ocx does not register"; exit 1; }
  done
  page=$top/page.tif
  pbmtext -nomargins "a page" 2>/dev/null | pnmpad -white -width 64 -height 32 | pnmtotiff -g4 >"$page" 2>/dev/null
  sed '/^;/d' "$here/sample/border_chain.ini" >"$top/chain.ini"
  # Everything the runs use may be read and written by the user they run as.
  chmod -R a+rwX "$ZIVRA_ROOT" "$top/chain.ini" "$page"

  # Runs a program as an unprivileged user when this runs as root, whom a
  # folder's permissions hold back. timeout only guards against a program
  # that waits for ever (exit 124 fails the case).
  as_user() {
    if [ "$(id -u)" = 0 ]; then
      timeout 300 setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
    else
      timeout 300 "$@"
    fi
  }

  # Rows that are not one program run as they are: a script of zvform's that
  # writes the form, zvtwain on the installed source (a name with blanks),
  # relay_client, which starts a server, and the reader zvtakepage run by a
  # form for each page scanned.
  form_picture() {
    printf 'picture %s\n' "$1" >"$top/form.zvf"
    as_user "$bin/zvform" "$top/form.zvf"
  }
  form_save() {
    printf 'save %s\n' "$1" >"$top/form.zvf"
    as_user "$bin/zvform" "$top/form.zvf"
  }
  twain_scan() { as_user "$bin/zvtwain" --source "Zivra Torrent TWAIN Data Src" --count 1 "$1"; }
  # relay_client, whose server has ended before the next run.
  relay_scan() {
    as_user "$bin/relay_client" --count 1 "$1"
    local status=$?
    relay_servers_ended 60 || fail "relay_client into $1: its server does not end"
    return $status
  }
  take_page() {
    sed "s|^on Scan1.PageDone run zvtakepage .*|on Scan1.PageDone run zvtakepage \"$1\"|" \
      "$here/forms/page_results.zvf" >"$top/form.zvf"
    as_user "$bin/zvform" "$top/form.zvf" || return
    # The form goes on after a reader that failed; the reader's status is the
    # row's.
    ! grep -q "zvtakepage ended with status" "$top/run.out"
  }

  ## outputs that cannot be written
  # program | its arguments, @OUT standing for the output | "file NAME" when
  # @OUT is the file, "folder NAME" when it is a folder the program writes
  # NAME into | the kinds it is tried with, when not all (a program that makes
  # the folder of its output meets no missing folder)
  outputs=(
    "zvdialog|--png @OUT 33|file out.png|taken locked plain full"
    "zvcpl|--png @OUT --open 0 ZCM310.cpl|file out.png|taken locked plain full"
    "zvcontrols|--png @OUT|file out.png|taken locked plain full"
    "zvshow|$page 64 32 @OUT|file out.png|taken locked plain full"
    "zvview|$page @OUT|file out.png|taken locked plain full"
    "zvview|--copy @OUT $page|file out.png|taken locked plain full"
    "form_picture|@OUT|file out.png|taken locked plain full"
    "form_save|@OUT|file form.zvs|"
    "zvconvert|@OUT $page|folder page.tif|"
    "zvconvert|--document @OUT $page|file document.tif|"
    "zvchain|$top/chain.ini Chain @OUT $page|folder page.tif|"
    "zvscan|--simplex @OUT|file document.tif|taken locked plain full"
    "zvscan|--gray --simplex @OUT|folder sheet-001-front.tif|taken locked plain full"
    "zvisis|--source Isis --compression 4 --pages 1 @OUT|folder page-001.tif|taken locked plain full"
    "twain_scan|@OUT|folder page-001.pbm|"
    "relay_scan|@OUT|folder page-001.bmp|"
    "take_page|@OUT|file page.tif|"
    "mkfwimage|firmware 1.00 16 @OUT|file firmware.img|"
    "coffwrite|font @OUT 4096|file font.bff|"
  )
  # What each kind of wrong output is, and the reason a run must give:
  #   taken   a folder stands at the file's name         "is a folder"
  #   missing the file's folder is not there             "no such folder"
  #   locked  its folder may not be written by the user  "permission denied"
  #   plain   a file stands where its folder should be   "is not a folder"
  #   full    its folder is on a full disk               "disk full"
  kinds="taken missing locked plain full"
  reason_of() {
    case $1 in
      taken) echo "is a folder" ;;
      missing) echo "no such folder" ;;
      locked) echo "permission denied" ;;
      plain) echo "is not a folder" ;;
      full) echo "disk full" ;;
    esac
  }

  # The full disk: a small file system of its own, filled up.
  if mkdir "$full" && mount -t tmpfs -o size=256k,mode=0777 tmpfs "$full" 2>"$top/mount.err"; then
    dd if=/dev/zero of="$full/filler" bs=4k >/dev/null 2>&1
  else
    if [ -n "${ZV_CI:-}" ]; then
      fail "no file system can be mounted for the full disk: $(cat "$top/mount.err")"
    else
      echo "skipped: the full disk, as no file system can be mounted here: $(cat "$top/mount.err")"
    fi
    kinds=${kinds% full}
  fi

  # The output named for a kind in the case's folder $case, made wrong as the
  # kind says; NAME is what the program writes ("file" or "folder" as $shape).
  place() {
    local kind=$1 shape=$2 name=$3 dir
    case $kind in
      taken) dir=$case/out; mkdir -p "$dir/$name" ;;
      missing) dir=$case/missing ;;
      locked) dir=$case/locked; mkdir -m 555 "$dir" ;;
      plain) dir=$case/plain; echo "a file" >"$dir" ;;
      full) dir=$full ;;
    esac
    chmod 777 "$case"
    if [ "$shape" = file ]; then echo "$dir/$name"; else echo "$dir"; fi
  }

  # What stands in the folders a case touches: names, kinds and sizes.
  listing() { find "$case" "$full" -printf '%p %y %s\n' 2>/dev/null | sort; }

  # A line of the run's output holding both texts.
  said() {
    awk -v a="$1" -v b="$2" 'index($0, a) && index(tolower($0), b) { found = 1 } END { exit !found }' "$top/run.out"
  }

  n=0
  for row in "${outputs[@]}"; do
    IFS='|' read -r program args target only <<<"$row"
    read -r shape name <<<"$target"
    for kind in ${only:-$kinds}; do
      [[ " $kinds " == *" $kind "* ]] || continue
      n=$((n + 1))
      case=$top/case-$n
      mkdir "$case"
      out=$(place "$kind" "$shape" "$name")
      before=$(listing)
      words=()
      for word in $args; do words+=("${word//@OUT/$out}"); done
      if declare -F "$program" >/dev/null; then
        "$program" "${words[@]}" >"$top/run.out" 2>&1
      else
        as_user "$bin/$program" "${words[@]}" >"$top/run.out" 2>&1
      fi
      status=$?
      what="$program $args, $kind"
      reason=$(reason_of "$kind")
      [ "$status" != 0 ] || fail "$what: exits with 0"
      [ "$status" != 124 ] || fail "$what: does not end"
      said "$out" "$reason" || fail "$what: no line names $out with \"$reason\": $(tail -n 5 "$top/run.out")"
      after=$(listing)
      [ "$before" = "$after" ] || fail "$what: leaves behind: $(diff <(echo "$before") <(echo "$after") | grep '^>')"
      chmod -R u+w "$case"
      rm -rf "$case"
    done
  done

  [ "$failures" = 0 ] || exit 1
  echo "wrong files: $n runs over ${#outputs[@]} rows, each failed with the file named and nothing left behind"
}

status=0
(files_named_to_read "$1") || status=1
(outputs_that_cannot_be_written "$1") || status=1
exit $status
