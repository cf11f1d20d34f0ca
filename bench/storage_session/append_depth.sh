#!/usr/bin/env bash
# Whether an append slows as its document grows: PAGES bitonal 300-dpi letter
# pages (uncompressed TIFF) appended one by one to one G4 document through
# a storage session (zvconvert --document: STG_CreateDoc in append mode per
# page, one process), beside one `tiffcp -c g4` process building the same
# multi-page file from the same pages. Prints
#   storage_append_<n>_pages ours_s=<x> peer_s=<y> ratio=<x/y>
#   storage_append_depth first_ms=<pages 2-101> last_ms=<last 100 pages> ratio=<last/first>
#   storage_append_syscalls first=<append 1> second=<append 2> last=<append n>
#   storage_append_instructions page10=<append 10> page<n>=<append n> ratio=<append n / append 10>
# (append times are medians of a hundred appends, the first left out for
# loading the filters; system calls are counted by
# strace between the lines zvconvert prints after each page; with
# INSTRUCTIONS=1 the job runs again under callgrind, which dumps its counts
# after each append, so that an append to the tenth page and one to the last
# are set side by side in one run, free of the machine's load) and checks
# that the document holds every page.
# Usage: [INSTRUCTIONS=1] append_depth.sh BUILD_FOLDER (a Release build for honest times) [PAGES]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
count=${2:-1000}
[ "$count" -ge 200 ] || { echo "at least 200 pages"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/zivra-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
mkdir -p "$root/c/WINDOWS" "$root/out" "$root/pages"
sed "s|^FilterPath=.*|FilterPath=$build/bin|" "$here/../../examples/sample/Zivra200.ini" > "$root/c/WINDOWS/Zivra200.ini"
bash "$here/../../examples/make_sample_pages.sh" "$root/one" 1 >/dev/null 2>&1
for n in $(seq -f '%04g' 1 "$count"); do ln -s "$root/one/letter-bitonal-001.tif" "$root/pages/page-$n.tif"; done
pages=("$root"/pages/page-*.tif)
now() { date +%s.%N; }

rm -f "$root/out/ours.tif" "$root/out/peer.tif"
t0=$(now)
"$build/bin/zvconvert" --document "$root/out/ours.tif" "${pages[@]}" > "$root/ours.txt"
t1=$(now)
tiffcp -c g4 "${pages[@]}" "$root/out/peer.tif"
t2=$(now)
awk -v n="$count" -v a="$t0" -v b="$t1" -v c="$t2" \
  'BEGIN { printf "storage_append_%d_pages ours_s=%.3f peer_s=%.3f ratio=%.3f\n", n, b - a, c - b, (b - a) / (c - b) }'

# The median time of appends [from, from + 100) as zvconvert reports them.
median_ms() {
  awk -v from="$1" '/^page / { split($2, p, "/"); if (p[1] >= from && p[1] < from + 100) print $(NF - 1) }' "$root/ours.txt" |
    sort -g | awk '{ v[NR] = $1 } END { print (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'
}
first=$(median_ms 2)
last=$(median_ms $((count - 99)))
awk -v f="$first" -v l="$last" 'BEGIN { printf "storage_append_depth first_ms=%.2f last_ms=%.2f ratio=%.3f\n", f, l, l / f }'

[ "$(tiffinfo "$root/out/ours.tif" 2>/dev/null | grep -c 'TIFF Directory')" = "$count" ] ||
  { echo "the document does not hold $count pages"; exit 1; }
for p in 1 "$count"; do
  tiffcp "$root/out/ours.tif,$((p - 1))" "$root/out/one.tif"
  [ "$(tifftopnm "$root/out/one.tif" 2>/dev/null | md5sum)" = "$(tifftopnm "$root/one/letter-bitonal-001.tif" 2>/dev/null | md5sum)" ] ||
    { echo "page $p differs from its page file"; exit 1; }
done

if command -v strace >/dev/null && command -v stdbuf >/dev/null; then
  rm -f "$root/out/ours.tif"
  strace -o "$root/strace.txt" stdbuf -oL "$build/bin/zvconvert" --document "$root/out/ours.tif" "${pages[@]}" >/dev/null
  # Calls from the first look at page 1 to the line of each page.
  awk -v n="$count" '
    index($0, "page-0001.tif") && !started { started = 1 }
    /^write\(1, "page / { match($0, /page [0-9]+/); calls[substr($0, RSTART + 5, RLENGTH - 5)] = c; c = 0; next }
    started { c++ }
    END { printf "storage_append_syscalls first=%d second=%d last=%d\n", calls[1], calls[2], calls[n] }' "$root/strace.txt"
fi

if [ "${INSTRUCTIONS:-0}" = 1 ] && command -v valgrind >/dev/null; then
  rm -f "$root/out/ours.tif"
  mkdir -p "$root/callgrind"
  # Dump k holds append k whole: the page opened, copied into the document
  # (held open from the first page) and the document's page closed.
  valgrind --tool=callgrind --dump-after=STG_DocCloseImage --dump-instr=no \
    --callgrind-out-file="$root/callgrind/out" "$build/bin/zvconvert" --document "$root/out/ours.tif" "${pages[@]}" \
    >/dev/null 2>&1
  count_of() { awk '/^summary:/ { print $2; exit }' "$root/callgrind/out.$1"; }
  awk -v a="$(count_of 10)" -v b="$(count_of "$count")" -v n="$count" \
    'BEGIN { printf "storage_append_instructions page10=%d page%d=%d ratio=%.4f\n", a, n, b, b / a }'
fi
