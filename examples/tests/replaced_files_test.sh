#!/usr/bin/env bash
# What a file written over by a program keeps, for each program's writer of
# pages and pictures: over a file of mode 0600 the new one is 0600 too; over
# a name that is a link to a file elsewhere, the name stays a link and the
# file it names gets the new content (and keeps its mode). Nothing is left
# beside either. Every writer given one output name writes into one folder,
# and every writer of a page it reads reads the one file its page's name
# names.
# Then a page named by a path of 250 characters is written, with and
# without an old page there.
#   replaced_files_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?output folder of the build}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
sample=$here/sample/board
work=$(mktemp -d "/tmp/zivra replaced é-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
. "$here/tests/twain_install.sh"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# The simulated board with one sheet in its feeder, an ISIS source and the
# TWAIN side installed.
simulated_board "$bin" "$sample"
sed -i 's/^\[Sources32_200\]\r\?$/&\nIsis=mod1|TRN31032.ZPM|engine1;Corvid;CV-20;|Corvid|CV-20/' \
  "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
printf '[default]\r\nPARM_SCANTYPE=2\r\nPARM_SCANAHEAD=0\r\n' > "$ZIVRA_ROOT/c/WINDOWS/ZvrParams.ini"
bash "$here/make_scan_pages.sh" "$work/paper" 1 bitonal 0 > /dev/null 2>&1 || bad "no paper"
board_slot "$sample" "ScannerPages=$work/paper"
install_twain "$bin" "$here/sample" > /dev/null || bad "the TWAIN side does not install"
unattended_relay
cp -a "$ZIVRA_ROOT" "$work/root.ready"
pgmramp -diagonal 300 200 | pgmtopbm -threshold | pnmtotiff -g4 > "$work/page.tif" 2> /dev/null

# Each writer, run in a folder that holds page.tif, writing the file of its
# line below into the folder named by its argument (out/ without one); a
# writer of a page it reads reads the page named by its second (page.tif
# without one).
source_name="Zivra Torrent TWAIN Data Src"
zvconvert_writes() { "$bin/zvconvert" "${1:-out}" "${2:-page.tif}"; }
zvchain_writes() { "$bin/zvchain" "$here/sample/annot_chain.ini" Chain "${1:-out}" "${2:-page.tif}"; }
zvview_writes() { "$bin/zvview" "${2:-page.tif}" "${1:-out}/view.png"; }
zvscan_writes() { "$bin/zvscan" --load "$sample/START.SCR" --source Desk --simplex "${1:-out}/letters.tif"; }
zvisis_writes() { "$bin/zvisis" --source Isis --compression 4 "${1:-out}"; }
zvtwain_writes() { "$bin/zvtwain" --source "$source_name" --count 1 "${1:-out}"; }
writers=(zvconvert:page.tif zvchain:page.tif zvview:view.png zvscan:letters.tif zvisis:page-001.tif
  zvtwain:page-001.pbm)
readers=" zvconvert zvchain zvview "

fresh_machine() { rm -rf "$ZIVRA_ROOT" && cp -a "$work/root.ready" "$ZIVRA_ROOT"; }
# Runs a writer in FOLDER with the output NAME and the PAGE it reads; its
# status. A TWAIN server ends with its client before the next run.
write_in() {
  (cd "$2" && "$1_writes" "${@:3}") > "$work/run.out" 2>&1
  local status=$?
  [ "$1" != zvtwain ] || relay_servers_ended
  return $status
}
# Runs a writer in $work on a fresh machine, writing into out/.
run() { fresh_machine && write_in "$1" "$work" out; }

# Files a writer left beside its file in a folder.
left_in() { find "$1" -name '.*' -newer "$work/root.ready" -printf '%f '; }

for writer in "${writers[@]}"; do
  program=${writer%%:*} file=${writer#*:}
  # A private file of the name.
  rm -rf "$work/out" "$work/elsewhere" && mkdir "$work/out" "$work/elsewhere"
  printf old > "$work/out/$file" && chmod 600 "$work/out/$file"
  run "$program" || bad "$program over a private file exits with $?: $(tail -n 3 "$work/run.out")"
  [ "$(stat -c %a "$work/out/$file")" = 600 ] || bad "$program: a private file becomes $(stat -c %a "$work/out/$file")"
  [ "$(cat "$work/out/$file")" != old ] || bad "$program: the private file keeps its old content"
  [ -z "$(left_in "$work/out")" ] || bad "$program leaves $(left_in "$work/out")"
  # A link to a file elsewhere.
  rm -rf "$work/out" "$work/elsewhere" && mkdir "$work/out" "$work/elsewhere"
  printf old > "$work/elsewhere/$file" && chmod 640 "$work/elsewhere/$file"
  ln -s "../elsewhere/$file" "$work/out/$file"
  run "$program" || bad "$program over a link exits with $?: $(tail -n 3 "$work/run.out")"
  [ -L "$work/out/$file" ] || bad "$program: the link becomes a file"
  [ "$(cat "$work/elsewhere/$file")" != old ] || bad "$program: the linked file keeps its old content"
  [ "$(stat -c %a "$work/elsewhere/$file")" = 640 ] || bad "$program: the linked file becomes $(stat -c %a "$work/elsewhere/$file")"
  [ -z "$(left_in "$work/out")$(left_in "$work/elsewhere")" ] ||
    bad "$program leaves $(left_in "$work/out")$(left_in "$work/elsewhere")"
done

# Where a name leads, the same for every writer: a name with a drive is a
# Windows name under the machine root, whatever the current folder holds of
# its spelling; a native name keeps its backslashes where what is spelt so
# is of the kind wanted, a folder for the output, a file for the page read,
# never for one of the other kind; and a relative name from a folder of a
# drive is a Windows name on that drive. A case: where the writer runs (a
# folder of $work, or of drive C:) | whether the name is the output or the
# page read | what is there, folders, and files where the entry ends in "="
# (holding "mine") or "+" (a copy of the page) | the name | the folder
# written into | a folder that must stay empty. "~" is the machine root,
# any other path is from where the writer runs.
name_cases=(
  'work|out|C:\scans5 ~/c/scans5|C:\scans5|~/c/scans5|C:\scans5'
  'work|out|C:/scans3 ~/c/scans3|C:/scans3|~/c/scans3|C:/scans3'
  'work|out|a\b= a/b|a\b|a/b|'
  'work|out|a\b a/b|a\b|a\b|a/b'
  'drive|out|a\b a/b|a\b|a/b|a\b'
  'work|in|out a\page.tif+|a\page.tif|out|'
  'work|in|out a/page.tif+|a\page.tif|out|'
  'work|in|out a\page.tif+ a/page.tif=|a\page.tif|out|'
  'work|in|out a\page.tif a/page.tif+|a\page.tif|out|a\page.tif'
  'drive|in|out a\page.tif= a/page.tif+|a\page.tif|out|'
)
# The files of that name the run wrote, wherever they are.
written_where() { find "$work/names" "$ZIVRA_ROOT/c" -name "$1" -newer "$folder/page.tif" 2> /dev/null; }
at() { case $1 in "~"*) printf %s "$ZIVRA_ROOT${1#"~"}" ;; *) printf %s "$folder/$1" ;; esac; }
# Makes an entry of a case: a file holding "mine", a copy of the page, or a
# folder.
make_entry() {
  case $1 in
    *=) mkdir -p "$(dirname "$(at "${1%=}")")" && printf mine > "$(at "${1%=}")" ;;
    *+) mkdir -p "$(dirname "$(at "${1%+}")")" && cp "$work/page.tif" "$(at "${1%+}")" ;;
    *) mkdir -p "$(at "$1")" ;;
  esac
}
# Whether the file of an entry holds what it was made with.
entry_kept() {
  case $1 in
    *=) [ "$(cat "$(at "${1%=}")")" = mine ] ;;
    *+) cmp -s "$work/page.tif" "$(at "${1%+}")" ;;
  esac
}
for writer in "${writers[@]}"; do
  program=${writer%%:*} file=${writer#*:}
  for row in "${name_cases[@]}"; do
    IFS='|' read -r where role made name into empty <<< "$row"
    [ "$role" = in ] && [ "${readers/ $program /}" = "$readers" ] && continue
    fresh_machine
    folder=$work/names && [ "$where" = drive ] && folder=$ZIVRA_ROOT/c/names
    rm -rf "$work/names" && mkdir -p "$folder" && cp "$work/page.tif" "$folder/"
    for entry in $made; do make_entry "$entry"; done
    if [ "$role" = out ]; then
      said="$program given $name in a folder of $where"
      write_in "$program" "$folder" "$name" || bad "$said exits with $?: $(tail -n 3 "$work/run.out")"
    else
      said="$program reading $name in a folder of $where"
      write_in "$program" "$folder" out "$name" || bad "$said exits with $?: $(tail -n 3 "$work/run.out")"
    fi
    [ -s "$(at "$into")/$file" ] || bad "$said writes no $into/$file but $(written_where "$file")"
    [ -z "$empty" ] || [ -z "$(ls -A "$(at "$empty")")" ] || bad "$said writes into $empty"
    for entry in $made; do entry_kept "$entry" || bad "$said changes the file ${entry%[=+]}"; done
  done
done

# A file the writer may not write: a read-only one, and one of another
# owner, the writer being another user, are refused with a message, and
# stay as they were; a group's member in a shared folder replaces its file,
# which keeps its owner. Files of the user's own that only look like
# temporary files stay beside them.
chmod 755 "$work"
lookalikes=(.notes.2024.01.tmp .backup.20241217.3.tmp .report.txt.99999.0.tmp)
# Runs a writer as user 4321 of group $2 on a fresh machine of that user.
run_as() {
  rm -rf "$ZIVRA_ROOT" && cp -a "$work/root.ready" "$ZIVRA_ROOT" && chown -R "4321:$2" "$ZIVRA_ROOT"
  (cd "$work" && bin=$bin setpriv --reuid=4321 --regid="$2" --groups="$2" \
    bash -c "$(declare -f "$1_writes"); $1_writes") > "$work/run.out" 2>&1
}
# Prepares out/FILE: the folder's owner and mode, the file's.
prepare() {
  rm -rf "$work/out" && mkdir "$work/out"
  chown "$2" "$work/out" && chmod "$3" "$work/out"
  printf old > "$work/out/$1" && chown "$4" "$work/out/$1" && chmod "$5" "$work/out/$1"
  for name in "${lookalikes[@]}"; do printf mine > "$work/out/$name"; done
}
# Whether out/FILE is OLD with the owner, group and mode given.
kept_as() { [ "$(cat "$work/out/$1")" = "$2" ] && [ "$(stat -c %u:%g:%a "$work/out/$1")" = "$3" ]; }
left_in_out() {
  find "$work/out" -name '.*' -newer "$work/root.ready" $(printf '! -name %s ' "${lookalikes[@]}") -printf '%f '
}
lookalikes_stay() {
  for name in "${lookalikes[@]}"; do [ "$(cat "$work/out/$name" 2> /dev/null)" = mine ] || bad "$1 removes $name"; done
}
refusal_zvconvert="status -3"
refusal_zvview="permission denied"
for writer in zvconvert:page.tif zvview:view.png; do
  program=${writer%%:*} file=${writer#*:}
  refusal=refusal_$program
  prepare "$file" 0:0 755 0:0 444
  run "$program" && bad "$program over a read-only file exits 0"
  grep -F -e "${!refusal}" "$work/run.out" > /dev/null || bad "$program does not say why: $(tail -n 2 "$work/run.out")"
  kept_as "$file" old 0:0:444 || bad "$program changes a read-only file"
  lookalikes_stay "$program"
  [ -z "$(left_in_out)" ] || bad "$program leaves $(left_in_out)"
  if [ "$(id -u)" = 0 ]; then
    prepare "$file" 4321:4321 755 0:0 644
    run_as "$program" 4321 && bad "$program as another user over root's file exits 0"
    grep -F -e "${!refusal}" "$work/run.out" > /dev/null || bad "$program as another user: $(tail -n 2 "$work/run.out")"
    kept_as "$file" old 0:0:644 || bad "$program as another user changes root's file"
    prepare "$file" 0:777 2775 1234:777 664
    run_as "$program" 777 || bad "$program as a member of a shared folder exits with $?: $(tail -n 3 "$work/run.out")"
    [ "$(cat "$work/out/$file")" != old ] || bad "$program as a member: the file keeps its old content"
    [ "$(stat -c %u:%g:%a "$work/out/$file")" = 1234:777:664 ] ||
      bad "$program as a member: the file becomes $(stat -c %u:%g:%a "$work/out/$file")"
    lookalikes_stay "$program as a member"
    [ -z "$(left_in_out)" ] || bad "$program as a member leaves $(left_in_out)"
  fi
done

# A path of 250 characters: its temporary name is longer, and no lawful
# name may fail for it.
bytes_of() { printf %s "$1" | wc -c; }
long=$work/$(printf 'd%.0s' $(seq $((250 - $(bytes_of "$work/") - $(bytes_of /page.tif)))))
long_page=$long/page.tif
[ "$(bytes_of "$long_page")" = 250 ] || bad "the long path has $(bytes_of "$long_page") bytes"
mkdir -p "$long"
for program in zvconvert zvchain; do
  for old in without with; do
    rm -f "$long_page"
    [ "$old" = with ] && printf old > "$long_page"
    if [ "$program" = zvconvert ]; then
      (cd "$work" && "$bin/zvconvert" "$long" page.tif) > "$work/run.out" 2>&1
    else
      (cd "$work" && "$bin/zvchain" "$here/sample/annot_chain.ini" Chain "$long" page.tif) > "$work/run.out" 2>&1
    fi
    status=$?
    [ "$status" = 0 ] && tiffinfo "$long_page" > /dev/null 2>&1 ||
      bad "$program: a page at 250 characters $old an old one: exit $status, $(tail -n 2 "$work/run.out")"
  done
done

[ "$fail" = 0 ] && echo "${#writers[@]} writers keep a file's mode and a link, take ${#name_cases[@]} names" \
  "to one place each, refuse files they may not write, and write a page at 250 characters"
exit $fail
