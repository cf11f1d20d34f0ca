#!/usr/bin/env bash
# Pages in folders that others share, written by zvconvert:
#   - as uid 4321, a member of group 777, over uid 1234's page in a 2775
#     folder of the group: a rename would take the page from its owner, so
#     the new bytes go into the page itself. Killed, or failing as on a full
#     disk of a file system without fallocate, at each call that changes a
#     file, the page is old or new, whole; only a kill in the middle of the
#     write leaves it neither, with its old bytes beside it in
#     ".page.tif.PID.N.old", which the next write leaves where it is; a file
#     of that name, wherever the kill came, holds the old bytes whole, and
#     what a kill leaves at a temporary name goes with the next write. A
#     run that fails says so and leaves nothing beside the old page. The
#     points are taken twice: with the kernel's copy between files, and
#     with the kernel refusing it, so the bytes go through the writer.
#   - on a file system that refuses the rename's flag (bindfs), as that
#     member: the page is written, its copy named by a second link.
#   - as that member over a page that is also its input (its open of the
#     input shares writing, so the run writes as the owner's does), and over
#     a page another program holds locked (told at once, the page old).
#   - as the superuser over a private page whose ACL lets uid 4321 read and
#     write it: the page keeps its ACL, so 4321 still may and another member
#     of its group still may not.
#   - a new page in a folder whose default ACL names uid 4321: the page gets
#     what a plain create there gives, so 4321 may write it.
# The other users need the superuser; without it the test says so and
# passes.
# Usage: shared_folder_test.sh OUTPUT_FOLDER_OF_THE_BUILD SAMPLE_INI
set -uo pipefail
bin=$(cd "${1:?output folder of the build}" && pwd)
sample_ini=${2:?sample Zivra200.ini}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kill_points.sh"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: the other users need the superuser"
  exit 0
fi
work=$(mktemp -d "/tmp/zivra shared é-XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
export KILL_POINTS_TMP=$work
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT/c/WINDOWS"
sed "s|^FilterPath=.*|FilterPath=$bin|" "$sample_ini" > "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
chown -R 4321:777 "$ZIVRA_ROOT"
cd "$work"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

pbmtext -nomargins "new page" 2>/dev/null | pnmpad -white -width 320 -height 64 | pnmtotiff -g4 > page.tif 2>/dev/null
mkdir expected && "$bin/zvconvert" expected page.tif > /dev/null 2>&1 || bad "zvconvert writes no page"
# The old page: bytes enough for several writes of each copy.
head -c 150000 /dev/urandom > old.bytes

restore() {
  rm -rf out && mkdir out && chown 0:777 out && chmod 2775 out
  cp old.bytes out/page.tif && chown 1234:777 out/page.tif && chmod 664 out/page.tif
}
member=(setpriv --reuid=4321 --regid=777 --groups=777 "$bin/zvconvert" out page.tif)
page() { copy_of out/page.tif old.bytes expected/page.tif; }
left() { find out -name '.*' -printf '%f '; }
kept_old_bytes() {
  local copies=(out/.page.tif.*.old)
  [ "${#copies[@]}" = 1 ] && cmp -s "${copies[0]}" old.bytes
}

# Each copy of the old bytes by its name holds them whole.
copies_whole() {
  local copy
  for copy in out/.page.tif.*.old; do
    [ -e "$copy" ] || continue
    cmp -s "$copy" old.bytes || return 1
  done
}

# Kills and failures at each point of the member's run; REFUSE_COPY=1 has
# the kernel refuse to copy between the files, so the bytes go through the
# writer, 64 KB a write; REFUSE_RENAME_FLAGS=1 has it refuse the flag of the
# rename that never replaces, as a network file system does.
points_total=0
kept_beside=0
each_point() {
  local refuse=() refused=() points point call n status
  [ "${REFUSE_COPY:-}" = 1 ] && refuse=(-e inject=copy_file_range:error=EXDEV) refused=(copy_file_range)
  [ "${REFUSE_RENAME_FLAGS:-}" = 1 ] && refuse=(-e inject=renameat2:error=EINVAL) refused=(renameat2)
  mapfile -t points < <(restore && kill_points_inject=("${refuse[@]}") && kill_points_on page.tif "${member[@]}")
  [ "${#points[@]}" -gt 5 ] || bad "only ${#points[@]} calls change the page"
  points_total=$((points_total + ${#points[@]}))
  for point in "${points[@]}"; do
    read -r call n <<<"$point"
    [ "${#refused[@]}" = 1 ] && [ "$call" = "${refused[0]}" ] && continue
    restore
    kill_points_env strace -f -qq -o /dev/null -e trace="$call,fallocate,copy_file_range,renameat2" \
      -e inject=fallocate:error=EOPNOTSUPP "${refuse[@]}" \
      -e inject="$call":signal=KILL:when="$n" "${member[@]}" > run.out 2>&1
    status=$?
    copies_whole || bad "killed at $call $n: a copy of the old bytes by its name is not whole"
    case "$status:$(page)" in
      137:old | 137:new | 0:new) ;;
      137:other)
        if kept_old_bytes; then
          kept_beside=$((kept_beside + 1))
          "${member[@]}" > run.out 2>&1 || bad "after a kill at $call $n the next write fails: $(tail -n 2 run.out)"
          [ "$(page)" = new ] || bad "after a kill at $call $n the next write leaves the page $(page)"
          kept_old_bytes || bad "after a kill at $call $n the next write takes the old bytes away: $(left)"
        else
          bad "killed at $call $n: the page is neither old nor new and its old bytes are not beside it: $(left)"
        fi
        ;;
      *) bad "killed at $call $n: exit $status, the page is $(page)" ;;
    esac
    # What the kill left at a temporary name goes with the next write.
    if [ "$status" = 137 ]; then
      "${member[@]}" > run.out 2>&1 || bad "after a kill at $call $n the next write fails: $(tail -n 2 run.out)"
      [ -z "$(find out -name '.*.tmp')" ] || bad "after a kill at $call $n the next write leaves $(left)"
    fi
    restore
    kill_points_env strace -f -qq -o /dev/null -e trace="$call,fallocate,copy_file_range,renameat2" \
      -e inject=fallocate:error=EOPNOTSUPP "${refuse[@]}" \
      -e inject="$call":error=ENOSPC:when="$n" "${member[@]}" > run.out 2>&1
    status=$?
    case "$status:$(page)" in
      0:new) ;;
      [1-9]*:old)
        grep -F FAILED run.out > /dev/null || bad "ENOSPC at $call $n: no failure is told: $(tail -n 2 run.out)"
        [ -z "$(left)" ] || bad "ENOSPC at $call $n leaves $(left)"
        ;;
      *) bad "ENOSPC at $call $n: exit $status, the page is $(page)" ;;
    esac
    [ "$(stat -c %u:%g:%a out/page.tif)" = 1234:777:664 ] || bad "at $call $n the page becomes $(stat -c %u:%g:%a out/page.tif)"
  done
}
each_point
REFUSE_COPY=1 each_point
REFUSE_RENAME_FLAGS=1 each_point
[ "$kept_beside" -gt 1 ] || bad "a kill in the middle of the write into the page came only $kept_beside times"

# The member's run whose input is the page it writes over gives what the
# owner's does: its open of the input shares writing.
restore
cp page.tif out/page.tif
setpriv --reuid=4321 --regid=777 --groups=777 "$bin/zvconvert" out out/page.tif > run.out 2>&1 ||
  bad "the member's run over its own input fails: $(tail -n 2 run.out)"
[ "$(page)" = new ] || bad "the member's run over its own input leaves the page $(page)"

# The shared folder on a user-space file system that refuses the flag of
# the rename that never replaces (bindfs answers EINVAL itself): the
# member's run writes the page, its old bytes named beside it another way
# meanwhile, and leaves nothing there.
mkdir fuse-src fuse
bindfs fuse-src fuse || bad "bindfs mounts no file system"
trap 'umount "$work/fuse" 2>/dev/null; rm -rf "$work"' EXIT
(
  cd fuse && cp ../old.bytes ../page.tif . && restore &&
    kill_points_env strace -f -qq -o ../fuse.trace -e trace=renameat2,linkat "${member[@]}"
) > run.out 2>&1 || bad "the member's run on a file system without the rename's flag fails: $(tail -n 2 run.out)"
grep -F '.old", RENAME_NOREPLACE) = -1 EINVAL' fuse.trace > /dev/null || bad "bindfs takes the rename's flag: $(cat fuse.trace)"
grep -E 'linkat\(.*\.tmp", .*\.old", 0\) = 0' fuse.trace > /dev/null || bad "no second link names the copy: $(cat fuse.trace)"
[ "$(copy_of fuse/out/page.tif old.bytes expected/page.tif)" = new ] ||
  bad "on bindfs the member's run leaves the page $(copy_of fuse/out/page.tif old.bytes expected/page.tif)"
[ "$(stat -c %u:%g:%a fuse/out/page.tif)" = 1234:777:664 ] || bad "on bindfs the page becomes $(stat -c %u:%g:%a fuse/out/page.tif)"
[ -z "$(find fuse/out -name '.*' -printf '%f ')" ] || bad "on bindfs the run leaves $(find fuse/out -name '.*' -printf '%f ')"
umount fuse || bad "bindfs does not unmount"

# Another program that holds the page locked (flock) for as long as it
# likes: the member's run is told of it at once and the page stays old.
restore
coproc HOLDER { flock out/page.tif sh -c 'echo held; read -r _'; }
read -r _ <&"${HOLDER[0]}"
"${member[@]}" > run.out 2>&1 && bad "the member's run over a page another program holds locked succeeds"
grep -F FAILED run.out > /dev/null || bad "the member's run over a locked page tells no failure: $(tail -n 2 run.out)"
[ "$(page)" = old ] || bad "the member's run over a locked page leaves it $(page)"
echo >&"${HOLDER[1]}"
wait "$HOLDER_PID"

# The superuser's zvconvert over a page whose ACL lets 4321 read and write it.
restore
chmod 600 out/page.tif && setfacl -m u:4321:rw-,g::---,m::rw- out/page.tif
setfattr -n user.scanned.by -v "desk 2" out/page.tif
acl=$(getfacl -c -n out/page.tif 2>/dev/null)
"$bin/zvconvert" out page.tif > run.out 2>&1 || bad "zvconvert over a page with an ACL: $(tail -n 2 run.out)"
[ "$(page)" = new ] || bad "the page with an ACL is $(page)"
[ "$(getfacl -c -n out/page.tif 2>/dev/null)" = "$acl" ] || bad "the page's ACL becomes $(getfacl -c -n out/page.tif)"
[ "$(getfattr --only-values -n user.scanned.by out/page.tif 2>/dev/null)" = "desk 2" ] || bad "the page's attribute is lost"
setpriv --reuid=4321 --regid=4321 --groups=4321 test -w out/page.tif || bad "4321 may no longer write the page"
setpriv --reuid=5555 --regid=777 --groups=777 test -r out/page.tif && bad "a member of group 777 may read the page"

# A new page in a folder whose default ACL lets 4321 write its files.
mkdir inherit && setfacl -d -m u:4321:rwx,m::rwx inherit
"$bin/zvconvert" inherit page.tif > run.out 2>&1 || bad "zvconvert into a folder with a default ACL: $(tail -n 2 run.out)"
setpriv --reuid=4321 --regid=4321 --groups=4321 test -w inherit/page.tif ||
  bad "4321 may not write a new page: $(getfacl -c -n inherit/page.tif 2>/dev/null | tr '\n' ' ')"

[ "$fail" = 0 ] && echo "a member's write in place is whole or keeps the old bytes beside the page at" \
  "$points_total points ($kept_beside kills left them), and a page keeps its ACL"
exit $fail
