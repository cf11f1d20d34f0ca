#!/bin/bash
# zvchain as a person runs it: pages framed in black by ImageMagick and
# netpbm, straight and turned 2 degrees, through the sample chain (border
# removal at quality 2); the pages it writes must have no black left in the
# frame's bands and the page inside as it was. Then a chain section that is
# not there, and a page file that is not there; turned pages straightened, a
# separator sheet's patch code found, the banner stamped, and copies of forms
# drawn by netpbm recognised, also with the chain file named from its folder.
set -u
tool=$1
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$(dirname "$tool")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
mkdir -p "$root/c/WINDOWS" "$root/out"
sed "s|^FilterPath=.*|FilterPath=$bin|; s|^ZPMPath=.*|ZPMPath=$bin|" "$here/sample/Zivra200.ini" \
  > "$root/c/WINDOWS/Zivra200.ini"
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }

bash "$here/make_framed_pages.sh" "$root/pages" 2>/dev/null || fail "the pages cannot be made"
out=$("$tool" "$here/sample/border_chain.ini" Chain "$root/out" "$root/pages"/*.tif 2>&1) || fail "zvchain exits with $?"
grep -q "^chain: \[Chain\] of .*, 1 modules$" <<<"$out" || fail "no chain line"
[ "$(grep -c "; border: quality 2, gap 3$" <<<"$out")" = 4 ] || fail "not four page lines with the border's report"
grep -q "^summary: pages=4 failed=0 " <<<"$out" || fail "no summary of four pages"
bash "$here/check_chain.sh" "$root/out" "$root/pages" || fail "the pages are not clean"

out=$("$tool" "$here/sample/border_chain.ini" Nowhere "$root/out" "$root/pages/framed-magick.tif" 2>&1)
[ $? = 0 ] && fail "an empty chain section is no error"
out=$("$tool" "$here/sample/border_chain.ini" Chain "$root/out" "$root/pages/missing.tif" 2>&1)
[ $? = 1 ] || fail "a missing page gives exit status 1"
grep -q "FAILED status" <<<"$out" || fail "a missing page says why"
# Pages turned by ImageMagick both ways are measured with their sign and
# straightened; the straightened pages measure straight.
mkdir -p "$root/skewed" "$root/again"
for a in 2 -5; do
  convert "$root/pages/page-framed-magick.pbm" -background white -rotate "$a" +repage -threshold 50% \
    -units PixelsPerInch -density 100 -compress Group4 \
    "$root/skewed/turned$a.tif" || fail "the turned pages cannot be made"
done
out=$("$tool" "$here/sample/deskew_chain.ini" Chain "$root/out" "$root/skewed"/*.tif 2>&1) || fail "zvchain exits with $?"
grep -Eq "turned2.tif .*deskew: P [0-9]+ \((1\.[89]|2\.[01])[0-9] degrees\), corrected" <<<"$out" || fail "2 degrees not measured"
grep -Eq "turned-5.tif .*deskew: P -[0-9]+ \(-(4\.[89]|5\.[01])[0-9] degrees\), corrected" <<<"$out" || fail "-5 degrees not measured"
out=$("$tool" "$here/sample/deskew_chain.ini" Chain "$root/again" "$root/out/turned2.tif" "$root/out/turned-5.tif" 2>&1) || fail "zvchain exits with $?"
[ "$(grep -c "deskew: P 0 (0.00 degrees), left" <<<"$out")" = 2 ] || fail "the straightened pages are not straight"
# The same chain searches patch codes and smooths: a separator sheet drawn by
# ImageMagick (code 1's bars at 6 inches) gives its code; the text pages none.
convert -size 2550x3300 xc:white -fill black -draw "rectangle 1750,150 1849,209" \
  -draw "rectangle 1750,234 1849,257" -draw "rectangle 1750,282 1849,341" -draw "rectangle 1750,366 1849,389" \
  -units PixelsPerInch -density 300 -monochrome -compress Group4 "$root/skewed/separator.tif" ||
  fail "the separator sheet cannot be made"
out=$("$tool" "$here/sample/deskew_chain.ini" Chain "$root/out" "$root/skewed"/*.tif 2>&1) || fail "zvchain exits with $?"
grep -q "separator.tif .*; patch: found, code 1; filter: 0x1, [0-9]* ms$" <<<"$out" || fail "the separator's code not found"
[ "$(grep -c "; patch: none; filter: 0x1, " <<<"$out")" = 2 ] || fail "a code found on a text page"
# The banner stamped on a page by the annotation module.
out=$("$tool" "$here/sample/annot_chain.ini" Chain "$root/again" "$root/pages/framed-magick.tif" 2>&1) ||
  fail "zvchain exits with $?"
grep -q "; annot: on$" <<<"$out" || fail "no annotation report"
[ "$(tifftopnm "$root/pages/framed-magick.tif" 2>/dev/null | md5sum)" != \
  "$(tifftopnm "$root/again/framed-magick.tif" 2>/dev/null | md5sum)" ] || fail "the page has no banner"
# Forms drawn by netpbm: every filled, moved, speckled and turned copy names
# its own form first; the moved ones 14 lines down and 9 columns right.
bash "$here/make_form_pages.sh" "$root/forms" 2>/dev/null || fail "the forms cannot be made"
cp "$here/sample/form_chain.ini" "$root/forms/"
out=$("$tool" "$root/forms/form_chain.ini" Chain "$root/out" "$root/forms"/*-{filled,moved,noisy,turned}.tif 2>&1) \
  || fail "zvchain exits with $?"
grep -q "^forms: 3 trained$" <<<"$out" || fail "the forms are not trained"
for kind in filled moved noisy turned; do
  grep -Eq "/invoice-$kind.tif .*; forms: invoice [0-9]+ " <<<"$out" || fail "invoice-$kind not recognised"
  grep -Eq "/order-$kind.tif .*; forms: twopage:1 [0-9]+ " <<<"$out" || fail "order-$kind not recognised"
  grep -Eq "/survey-$kind.tif .*; forms: twopage:2 [0-9]+ " <<<"$out" || fail "survey-$kind not recognised"
done
[ "$(grep -c "moved.tif .*; forms: [a-z:0-9]* [0-9]* (v 14, h 9)," <<<"$out")" = 3 ] || fail "moved pages not registered"
# Named without a folder from its own folder, the chain file and the forms
# beside it are found there.
out=$(cd "$root/forms" && "$tool" form_chain.ini Chain "$root/out" invoice-filled.tif 2>&1) ||
  fail "zvchain from the forms' folder exits with $?"
grep -Eq "^page 1/1 invoice-filled.tif .*; forms: invoice [0-9]+ " <<<"$out" || fail "a bare chain name loses its forms"
sed -i 's/^Form1=.*/Form1=missing.tif/' "$root/forms/form_chain.ini"
out=$("$tool" "$root/forms/form_chain.ini" Chain "$root/out" "$root/forms/invoice-filled.tif" 2>&1)
[ $? = 1 ] || fail "a form that cannot be opened gives exit status 1"
grep -q "forms of \[Forms\] .* cannot be trained: FAILED status" <<<"$out" || fail "a missing form says why"
echo "zvchain: framed pages cleaned, turned pages straightened, codes found, banner stamped, forms recognised, missing chain, page and form refused"
