#!/bin/bash
# zvprint on a CUPS queue, as a person prints a scanned document on paper:
# a bitonal and a colour page through a print handle onto a queue of a CUPS
# server of the test's own. The queue gets one two-page PDF; each page,
# drawn by pdftoppm, is the picture the spooler makes of it headless. A
# queue that takes PWG raster and no PDF gets PWG raster. A queue CUPS does
# not have is refused.
set -u
tool=$1
here=$(cd "$(dirname "$0")/.." && pwd)
server=$(cd "$here/../tests/support/cups" && pwd)/cups_server.sh
work=$(mktemp -d)
trap 'bash "$server" stop "$work/cups"; rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root TMPDIR=$work/tmp
mkdir -p "$ZIVRA_ROOT/c/WINDOWS" "$TMPDIR"
# The storage session loads its filters from the build's output folder.
sed "s|^FilterPath=.*|FilterPath=$(dirname "$tool")|" "$here/sample/Zivra200.ini" >"$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"

if ! why=$(bash "$server" start "$work/cups" 2>&1); then
  # In continuous integration (ZV_CI) a test that cannot run fails.
  if [ -n "${ZV_CI:-}" ]; then
    echo "FAIL: no CUPS server of our own can start here ($why)"
    exit 1
  fi
  echo "SKIPPED: no CUPS server of our own can start here ($why)"
  exit 0
fi
export CUPS_SERVER=$work/cups/cups.sock
bash "$server" queue "$work/cups" desk || { echo "FAIL: the queue"; exit 1; }
fail() { echo "FAIL: $*"; exit 1; }

# A scanned letter: a G4 bitonal page and a colour page.
bash "$here/make_sample_pages.sh" "$work/pages" >/dev/null
pages=("$work/pages/letter-g4-001.tif" "$work/pages/letter-colour-001.tif")

out=$("$tool" --cups desk --pictures "${pages[@]}" 2>&1) || fail "zvprint exits with $?: $out"
grep -qF "2 of 2 pages printed on desk" <<<"$out" || fail "zvprint says: $out"

for _ in $(seq 100); do ls "$work/cups/kept/"job-*.out >/dev/null 2>&1 && break; sleep 0.1; done
pdf=$(ls "$work/cups/kept/"job-*.out 2>/dev/null | head -n 1)
[ -n "$pdf" ] || fail "the queue got no document"
grep -qE '^Pages: +2$' <(pdfinfo "$pdf") || fail "the document is not two pages: $(pdfinfo "$pdf" 2>&1 | grep Pages)"
[ -z "$(ls -A "$TMPDIR")" ] || fail "the job's working files stay: $(ls -A "$TMPDIR")"

job=$(ls -d "$ZIVRA_ROOT"/c/WINDOWS/SPOOL/PRINTERS/JOB* | head -n 1)
grep -q '^CupsJob=' "$job/JOB.INI" || fail "JOB.INI keeps no CUPS job"
pdftoppm -r 300 -aa no -aaVector no -png "$pdf" "$work/drawn"
for n in 1 2; do
  picture=$job/PAGE000$n.PNG
  size=$(identify -format '%wx%h' "$picture")
  # The picture is the printable area, a quarter inch in from the edges.
  convert "$work/drawn-$n.png" -crop "$size+75+75" +repage "$work/drawn-$n-area.png"
  total=$(( ${size%x*} * ${size#*x} ))
  # A renderer mixes pixels along the edges of what it draws and may move an
  # edge by a pixel: a drawn pixel matches when it lies within what the
  # picture's pixels around it span (give or take 8 of 255); anything else
  # is a page that is not the one printed.
  convert "$picture" -morphology Erode Square:1 "$work/low.png"
  convert "$picture" -morphology Dilate Square:1 "$work/high.png"
  convert "$work/low.png" "$work/drawn-$n-area.png" -compose minus_src -composite "$work/below.png"
  convert "$work/drawn-$n-area.png" "$work/high.png" -compose minus_src -composite "$work/above.png"
  differ=$(convert "$work/below.png" "$work/above.png" -compose lighten -composite -threshold 3.2% \
             -format "%[fx:round(mean*w*h)]" info:)
  [ "$differ" = 0 ] || fail "page $n differs from its picture in $differ of $total pixels"
  echo "page $n: $size, every pixel as printed"
done

# A queue that takes PWG raster and lists no PDF, as a raster-only driver:
# the job is done, and the queue keeps one PWG raster document of two pages
# (the spooler's tests compare its pages with their pictures).
bash "$server" raster "$work/cups" raster || fail "the raster queue"
out=$("$tool" --cups raster "${pages[@]}" 2>&1) || fail "zvprint on a raster queue exits with $?: $out"
grep -qF "2 of 2 pages printed on raster" <<<"$out" || fail "zvprint on a raster queue says: $out"
# The job leaves the queue's list once it is done with, whatever its end.
while [ -n "$(lpstat -o raster)" ]; do sleep 0.1; done
done_job=$(lpstat -W completed -o raster | awk '{print $1}')
[ -n "$done_job" ] || fail "the raster job is not done"
raster=$work/cups/kept/job-${done_job#raster-}.out
[ "$(head -c 4 "$raster" 2>/dev/null)" = RaS2 ] || fail "the raster queue kept no PWG raster: $(head -c 16 "$raster" | od -c | head -n 2)"
sheets=$(grep -a -o PwgRaster "$raster" | wc -l)
[ "$sheets" = 2 ] || fail "the PWG raster document holds $sheets pages"
echo "raster queue: one PWG raster document of 2 pages"

out=$("$tool" --cups no-such-queue "${pages[0]}" 2>&1) && fail "a queue CUPS does not have is taken"
grep -qF "CUPS has no queue no-such-queue" <<<"$out" || fail "no reason given: $out"
echo "PASS"
