#!/usr/bin/env bash
# zvconvert killed, or failing as on a full disk, at each call that changes
# a file, for both of its writers:
#   --document: an append to a document of two pages leaves the document
#     of two pages or of three, read whole by tiffinfo with the old pages
#     as they were, and the next append to it works;
#   OUTPUT_DIR: a page file written over an older one leaves the old page or
#     the new one, whole; the pages are noise, whose G4 strip takes many
#     writes, and the run is cut at a spread of them.
# A run that reports a failure (non-zero exit) leaves the old file.
# Usage: zvconvert_killed.sh OUTPUT_FOLDER_OF_THE_BUILD SAMPLE_INI
set -uo pipefail
bin=$(cd "${1:?output folder of the build}" && pwd)
sample_ini=${2:?sample Zivra200.ini}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kill_points.sh"
work=$(mktemp -d "/tmp/zivra killed é-XXXXXX")
trap 'rm -rf "$work"' EXIT
export KILL_POINTS_TMP=$work
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT/c/WINDOWS"
sed "s|^FilterPath=.*|FilterPath=$bin|" "$sample_ini" > "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
cd "$work"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Pages told apart by their text: old and new; the page files of the
# output folder have one name for both.
for w in old new; do
  pbmtext -nomargins "$w page" 2>/dev/null | pnmpad -white -width 320 -height 64 > "$w.pbm"
  mkdir -p "$w"
  pnmtotiff -g4 "$w.pbm" > "$w/page.tif" 2>/dev/null
done

# The pages of a document as "old"/"new"/"other" words, or "unreadable".
pages_of() {
  tiffinfo "$1" > /dev/null 2>&1 || { echo unreadable; return; }
  rm -rf split && mkdir split
  tiffsplit "$1" split/p- > /dev/null 2>&1 || { echo unreadable; return; }
  local part words=()
  for part in split/p-*; do
    tifftopnm "$part" > part.pnm 2> /dev/null
    if cmp -s part.pnm old.pbm; then words+=(old); elif cmp -s part.pnm new.pbm; then words+=(new); else words+=(other); fi
  done
  echo "${words[*]}"
}

# The page of a single page file: old or new as OLD.pbm and NEW.pbm show
# them, other, missing or unreadable.
page_of() {
  local file=$1 old=$2 new=$3
  [ -f "$file" ] || { echo missing; return; }
  tifftopnm "$file" > part.pnm 2> /dev/null || { echo unreadable; return; }
  if cmp -s part.pnm "$old"; then echo old; elif cmp -s part.pnm "$new"; then echo new; else echo other; fi
}

# Each way a run of CMD can be cut short: "kill CALL N" and "enospc CALL N",
# for every call that changes a file (whose trace holds $watched, when set);
# run with the file to check restored by `restore` first. `check STATUS`
# then says what is wrong, if anything.
cut_short_each_way() {
  local call n status point points
  mapfile -t points < <(restore && kill_points_on "${watched-}" "$@")
  [ "${#points[@]}" -gt 0 ] || bad "$label_of_run: no call changes a file"
  for point in "${points[@]}"; do
    read -r call n <<< "$point"
    restore; killed_at "$call" "$n" "$@" > run.out 2>&1; status=$?
    check "killed at $call $n" "$status"
    restore; failed_at "$call" "$n" ENOSPC "$@" > run.out 2>&1; status=$?
    check "ENOSPC at $call $n" "$status"
  done
  echo "$label_of_run: ${#points[@]} calls, each killed and failed"
}

# --document: a document of two old pages, a new page appended.
"$bin/zvconvert" --document "$work/doc.tif" old/page.tif old/page.tif > /dev/null || bad "the document cannot be made"
cp doc.tif doc.orig
restore() { cp doc.orig doc.tif; }
check() {
  local what=$1 status=$2 pages
  pages=$(pages_of doc.tif)
  case "$status:$pages" in
    137:"old old" | 137:"old old new" | 0:"old old new") ;;
    [1-9]*:"old old") grep -q FAILED run.out || bad "append $what: exit $status without a FAILED line" ;;
    *) bad "append $what: exit $status, the document holds: $pages"; return ;;
  esac
  "$bin/zvconvert" --document "$work/doc.tif" new/page.tif > next.out 2>&1 || bad "append $what: the next append fails: $(cat next.out)"
  case "$(pages_of doc.tif)" in
    "old old new" | "old old new new") ;;
    *) bad "append $what: after the next append the document holds: $(pages_of doc.tif)" ;;
  esac
}
label_of_run="zvconvert --document appending"
cut_short_each_way "$bin/zvconvert" --document "$work/doc.tif" new/page.tif

# OUTPUT_DIR: out/page.tif holds the old page; the new one is written over
# it. Letter-sized noise, one strip each.
for w in old new; do
  pgmnoise -randomseed="$([ $w = old ] && echo 1 || echo 2)" 2480 3508 | pamthreshold -simple 2> /dev/null |
    pamtopnm > "$w-noise.pbm"
  mkdir -p "$w-noise"
  pnmtotiff -g4 -rowsperstrip 3508 "$w-noise.pbm" > "$w-noise/page.tif" 2> /dev/null
done
mkdir out
"$bin/zvconvert" "$work/out" old-noise/page.tif > /dev/null || bad "the old page file cannot be made"
cp out/page.tif page.orig
restore() { rm -rf out && mkdir out && cp page.orig out/page.tif; }
check() {
  local what=$1 status=$2 page
  page=$(page_of out/page.tif old-noise.pbm new-noise.pbm)
  case "$status:$page" in
    137:old | 137:new | 0:new) ;;
    [1-9]*:old) grep -q FAILED run.out || bad "page file $what: exit $status without a FAILED line" ;;
    *) bad "page file $what: exit $status, the page file is $page" ;;
  esac
}
label_of_run="zvconvert OUTPUT_DIR over a page file"
watched=/out/ kill_points_spread=2 cut_short_each_way "$bin/zvconvert" "$work/out" new-noise/page.tif

[ "$fail" = 0 ] && echo "zvconvert killed or on a full disk: each file old or new, whole, and failures reported"
exit $fail
