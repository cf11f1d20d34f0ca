#!/usr/bin/env bash
# zvchain writing a page over an older one of its name, through the storage
# API's image create with overwrite, killed or failing as on a full disk at
# a spread of the calls on the page file (the first writes of its G4 strip,
# the middle, the last ones, the close and the rename): the page file is the
# old one or the new one, whole, and a run that fails keeps the old one.
#   zvchain_killed.sh ZVCHAIN
set -uo pipefail
tool=${1:?zvchain}
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$(dirname "$tool")" && pwd)
source "$here/tests/kill_points.sh"
work=$(mktemp -d "/tmp/zivra zvchain é-XXXXXX")
trap 'rm -rf "$work"' EXIT
export KILL_POINTS_TMP=$work
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT/c/WINDOWS"
sed "s|^FilterPath=.*|FilterPath=$bin|; s|^ZPMPath=.*|ZPMPath=$bin|" "$here/sample/Zivra200.ini" \
  > "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
cd "$work"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Letter-sized noise, one strip each, through the banner chain.
for seed in 1 2; do
  mkdir -p "noise$seed"
  pgmnoise -randomseed=$seed 2480 3508 | pamthreshold -simple 2> /dev/null | pamtopnm |
    pnmtotiff -g4 -rowsperstrip 3508 > "noise$seed/page.tif" 2> /dev/null
done
chain() { "$tool" "$here/sample/annot_chain.ini" Chain "$work/out" "$1"; }
mkdir out
chain noise1/page.tif > /dev/null || bad "the old page cannot be made"
mv out/page.tif old.tif
chain noise2/page.tif > /dev/null || bad "the new page cannot be made"
mv out/page.tif new.tif
cmp -s old.tif new.tif && bad "the old and new pages are alike"

restore() { rm -rf out && mkdir out && cp old.tif out/page.tif; }
report=$(kill_points_spread=2 replaced_whole_at_each_point out/page.tif old.tif new.tif restore /out/ \
  "$tool" "$here/sample/annot_chain.ini" Chain "$work/out" noise2/page.tif) || bad "the page: $(sed '$d' <<< "$report")"
[ "$fail" = 0 ] && echo "zvchain killed or failing at each of $(tail -n 1 <<< "$report") calls: the page old or new, whole"
exit $fail
