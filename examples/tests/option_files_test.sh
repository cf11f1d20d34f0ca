#!/usr/bin/env bash
# The settings files the example programs take their options from, named on
# the command line (zvconvert --clean INI SECTION, zvview --zones FILE): a
# relative name is taken from the current folder, as the pages are; a file
# that is missing or cannot be read, one that is no regular file (a folder,
# a FIFO), or a section it lacks, is an error that names it, with exit
# status 1 and nothing written.
#   option_files_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A reader the file's permissions hold back reaches the folder too.
chmod 755 "$work"
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A white page with three specks the clean-up takes away.
{
  echo "P1 32 32"
  for y in $(seq 0 31); do
    for x in $(seq 0 31); do
      if { [ "$x" = 8 ] && [ "$y" = 8 ]; } || { [ "$x" = 20 ] && [ "$y" = 12 ]; } || { [ "$x" = 12 ] && [ "$y" = 24 ]; }; then
        printf '1 '
      else
        printf '0 '
      fi
    done
    echo
  done
} | pnmtotiff -none >page.tif 2>/dev/null
printf '[Cleanup]\r\nbSpecRemove=1\r\nnSpecWidth=3\r\nnSpecHeight=3\r\n' >cleanup.ini
printf '[Box]\r\nZViewZoneInfo=ZViewZoneInfo\r\nZoneBorderStyle=1\r\nZoneBorderWidth=1\r\nZoneBorderColor=0\r\nZoneFillStyle=0\r\nZoneFillColor=0\r\nZoneFontColor=0\r\nZoneHeight=40\r\nZoneWidth=40\r\nZoneTop=4\r\nZoneLeft=4\r\nZoneUnits=4\r\nZoneVisible=1\r\n' >zones.ini
cp cleanup.ini locked-cleanup.ini
cp zones.ini locked-zones.ini
chmod 000 locked-cleanup.ini locked-zones.ini
# A FIFO that nobody writes: opening it to read would wait for ever.
mkfifo fifo

# Runs a program with a root of its own: as an unprivileged user when this
# runs as root, whom the permissions of the locked files hold back too.
run() {
  rm -rf out root
  mkdir -m 777 out root
  export ZIVRA_ROOT=$work/root
  # The clean-up's in-memory pages take the memory filter from FilterPath.
  mkdir -p root/c/WINDOWS
  printf '[Defaults]\r\nFilterPath=%s\r\n' "$bin" >root/c/WINDOWS/Zivra200.ini
  chmod -R a+rwX root
  # timeout only guards against a program that waits for ever (exit 124
  # fails the case): every case answers at once.
  if [ "$(id -u)" = 0 ]; then
    timeout 60 setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@" >run.out 2>run.err
  else
    timeout 60 "$@" >run.out 2>run.err
  fi
}

# What each program does with its settings file.
convert() { run "$bin/zvconvert" --clean "$1" "$2" out page.tif; }
view() { run "$bin/zvview" --zones "$1" page.tif out/view.png; }
written() { [ -n "$(ls out)" ]; }

# The settings read: the specks go; the zone shows on the page.
convert "$work/cleanup.ini" Cleanup
grep -q "cleaned: specks 3," run.out || fail "zvconvert with the absolute name: $(cat run.out run.err)"
run "$bin/zvview" page.tif out/plain.png
cp out/plain.png plain.png
view "$work/zones.ini"
cp out/view.png zoned.png 2>/dev/null
cmp -s plain.png zoned.png && fail "zvview shows no zone from $work/zones.ini"

# program | file | section | what is said ("" for a file that is read)
cases=(
  "convert|cleanup.ini|Cleanup|"
  "convert|cleanup.ini|cleanup|"
  "convert|missing.ini|Cleanup|missing.ini: file not found"
  "convert|locked-cleanup.ini|Cleanup|locked-cleanup.ini: Permission denied"
  "convert|cleanup.ini|Nowhere|cleanup.ini has no section [Nowhere]"
  "convert|.|Cleanup|.: is a folder, not a settings file"
  "convert|fifo|Cleanup|fifo: is not a regular file, not a settings file"
  "view|fifo||fifo: is not a regular file, not a settings file"
  "view|.||.: is a folder, not a settings file"
  "view|zones.ini||"
  "view|missing.ini||missing.ini: file not found"
  "view|locked-zones.ini||locked-zones.ini: Permission denied"
)
for row in "${cases[@]}"; do
  IFS='|' read -r program file section said <<<"$row"
  what="$program $file${section:+ [$section]}"
  if [ "$program" = convert ]; then convert "$file" "$section"; else view "$file"; fi
  status=$?
  if [ -z "$said" ]; then
    [ "$status" = 0 ] || fail "$what exits with $status: $(cat run.err)"
    if [ "$program" = convert ]; then
      grep -q "cleaned: specks 3," run.out || fail "$what did not clean: $(cat run.out)"
    else
      cmp -s out/view.png zoned.png || fail "$what does not show the zone"
    fi
  else
    [ "$status" = 1 ] || fail "$what exits with $status, not 1"
    grep -qF "$said" run.err || fail "$what does not say \"$said\": $(cat run.err)"
    written && fail "$what wrote $(ls out)"
  fi
done

[ "$failures" = 0 ] || exit 1
echo "option files: relative names from the current folder; missing, unreadable files, folders, FIFOs and sections refused"
