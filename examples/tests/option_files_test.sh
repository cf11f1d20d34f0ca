#!/usr/bin/env bash
# The settings files the example programs take their options from, named on
# the command line (zvconvert --clean INI SECTION, zvview --zones FILE,
# zvchain INI SECTION): a relative name, bare or with a folder, is taken
# from the current folder, as the pages are, never from the Windows folder
# where the profile calls look for a bare name; a name with a drive is a
# Windows name, mapped under the machine root without regard to case, and a
# backslash separates folders as in a Windows name (it is kept only in a
# head of the name that is a folder spelt so, and in the whole name where a
# file is spelt so); a file that is missing or cannot be read, one that is
# no regular file (a folder, a FIFO), or a section it lacks, is an error
# that names it, with exit status 1 and nothing written.
#   option_files_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
sample=$(cd "$(dirname "$0")/../sample" && pwd)
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
# The folder and the machine root in it have a space in their path.
work="$top/settings folder"
mkdir "$work"
# A reader the file's permissions hold back reaches the folder too.
chmod 755 "$top" "$work"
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
sed '/^;/d' "$sample/border_chain.ini" >chain.ini
mkdir sub
cp cleanup.ini zones.ini chain.ini sub/
# Files whose names hold a backslash beside the folder and files their
# Windows reading names, which hold other settings: a settings file is a
# file read, so the file spelt so is the one read.
mkdir odd
for kind in cleanup zones chain; do
  cp $kind.ini "odd\\$kind.ini"
  printf '[Other]\r\n' >odd/$kind.ini
done
for kind in cleanup zones chain; do cp $kind.ini locked-$kind.ini; done
chmod 000 locked-*.ini
# A FIFO that nobody writes: opening it to read would wait for ever.
mkfifo fifo

# Runs a program with a root of its own: as an unprivileged user when this
# runs as root, whom the permissions of the locked files hold back too.
run() {
  rm -rf out root
  mkdir -m 777 out root
  export ZIVRA_ROOT=$work/root
  # The filters and the chain's modules are the build's.
  mkdir -p root/c/WINDOWS
  sed "s|^FilterPath=.*|FilterPath=$bin|; s|^ZPMPath=.*|ZPMPath=$bin|" "$sample/Zivra200.ini" \
    >root/c/WINDOWS/Zivra200.ini
  # Files of the Windows folder only: a bare name on the command line does
  # not reach them.
  for kind in cleanup zones chain; do cp $kind.ini root/c/WINDOWS/windows-$kind.ini; done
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
chain() { run "$bin/zvchain" "$1" "$2" out page.tif; }
written() { [ -n "$(ls out)" ]; }
# Whether the settings were read: the specks cleaned, the zone shown, the
# chain's module run.
took_effect() {
  case $1 in
    convert) grep -q "cleaned: specks 3," run.out ;;
    view) cmp -s out/view.png zoned.png ;;
    chain) grep -q "^chain: \[Chain\] of .*, 1 modules$" run.out && grep -q "^summary: pages=1 failed=0 " run.out &&
      [ -s out/page.tif ] ;;
  esac
}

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
  "convert|sub/cleanup.ini|Cleanup|"
  "convert|windows-cleanup.ini|Cleanup|windows-cleanup.ini: file not found"
  "convert|missing.ini|Cleanup|missing.ini: file not found"
  "convert|locked-cleanup.ini|Cleanup|locked-cleanup.ini: Permission denied"
  "convert|cleanup.ini|Nowhere|cleanup.ini has no section [Nowhere]"
  "convert|.|Cleanup|.: is a folder, not a settings file"
  "convert|fifo|Cleanup|fifo: is a FIFO (a named pipe), not a settings file"
  "view|fifo||fifo: is a FIFO (a named pipe), not a settings file"
  "view|.||.: is a folder, not a settings file"
  "view|zones.ini||"
  "view|missing.ini||missing.ini: file not found"
  "view|locked-zones.ini||locked-zones.ini: Permission denied"
  "view|sub/zones.ini||"
  "view|windows-zones.ini||windows-zones.ini: file not found"
  "chain|chain.ini|Chain|"
  "chain|sub/chain.ini|Chain|"
  "chain|$work/chain.ini|Chain|"
  "chain|windows-chain.ini|Chain|windows-chain.ini: file not found"
  "chain|locked-chain.ini|Chain|locked-chain.ini: Permission denied"
  "chain|.|Chain|.: is a folder, not a settings file"
  "chain|fifo|Chain|fifo: is a FIFO (a named pipe), not a settings file"
  "chain|C:\\WINDOWS\\windows-chain.ini|Chain|"
  "chain|c:/windows/WINDOWS-CHAIN.INI|Chain|"
  "chain|C:\\WINDOWS\\missing.ini|Chain|C:\\WINDOWS\\missing.ini: file not found"
  "chain|sub\\chain.ini|Chain|"
  "chain|odd\\chain.ini|Chain|"
  "convert|C:\\WINDOWS\\windows-cleanup.ini|Cleanup|"
  "view|C:\\WINDOWS\\windows-zones.ini||"
  "convert|sub\\cleanup.ini|Cleanup|"
  "convert|odd\\cleanup.ini|Cleanup|"
  "view|sub\\zones.ini||"
  "view|odd\\zones.ini||"
)
for row in "${cases[@]}"; do
  IFS='|' read -r program file section said <<<"$row"
  what="$program $file${section:+ [$section]}"
  "$program" "$file" "$section"
  status=$?
  if [ -z "$said" ]; then
    [ "$status" = 0 ] || fail "$what exits with $status: $(cat run.err)"
    took_effect "$program" || fail "$what: its settings took no effect: $(cat run.out)"
  else
    [ "$status" = 1 ] || fail "$what exits with $status, not 1"
    grep -qF "$said" run.err || fail "$what does not say \"$said\": $(cat run.err)"
    written && fail "$what wrote $(ls out)"
  fi
done

[ "$failures" = 0 ] || exit 1
echo "option files: relative names, bare or with a folder, from the current folder; Windows names mapped; missing, unreadable files, folders, FIFOs and sections refused"
