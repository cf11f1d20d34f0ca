#!/bin/bash
# zvchain as a person runs it: pages framed in black by ImageMagick and
# netpbm, straight and turned 2 degrees, through the sample chain (border
# removal at quality 2); the pages it writes must have no black left in the
# frame's bands and the page inside as it was. Then a chain section that is
# not there, and a page file that is not there.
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
echo "zvchain: framed pages cleaned, missing chain and page refused"
