# Kill points: a writer run under strace, once to count the calls that change
# files, then once for each of those calls, killed (or failed, as on a full
# disk) right at it. Sourced by the tests of writers; needs strace.
#
#   kill_point_calls         the calls counted: writes, copies between files,
#                            truncations, renames, links, unlinks and syncs
#   kill_points CMD...       runs CMD once and prints "CALL N" for every call
#                            it made on a file (not a pipe, socket or device:
#                            a sanitizer's probes write to a pipe), N counted
#                            over all calls of its kind, per thread, as
#                            strace's injection counts them
#   kill_points_on TEXT CMD...
#                            the same, only the calls whose trace line holds
#                            TEXT: in a path argument or in the path of a
#                            file descriptor (strace -y), so the calls on the
#                            files a test watches and not a runtime's own
#   killed_at CALL N CMD...  runs CMD with SIGKILL at the N-th CALL; its
#                            status (137 when the kill came)
#   failed_at CALL N ERRNO CMD...
#                            runs CMD with the N-th CALL failing with ERRNO
#                            (ENOSPC for a full disk); its status
#   replaced_whole_at_each_point FILE OLD NEW RESTORE TEXT CMD...
#                            both of the above at each point of CMD, which
#                            replaces FILE: FILE is then OLD or NEW, whole
# A writer of many writes sets kill_points_spread=K: of each kind of call
# with more than 2K+1 points, only the first K, the middle one and the last
# K are listed (all of the other kinds), and the closes of files are points
# too, so a run stops at the first writes, the middle, the last ones, the
# close and the rename of a file without a run for every write between.
# strace follows CMD's threads and children; a test whose CMD starts a
# server it must not touch sets kill_points_follow= (the main thread only).
# The standard streams of CMD are kept; strace's own trace goes to a file in
# ${KILL_POINTS_TMP:-/tmp}. A sanitizer build's leak check, which cannot run
# under strace, is off for CMD.

kill_points_follow=${kill_points_follow--f}
# Injections every run of the listing takes too ("-e" "inject=..."), for a
# road of the writer that a failed call sends it down.
kill_points_inject=()
kill_points_spread=${kill_points_spread-}
kill_point_calls=write,pwrite64,writev,pwritev,copy_file_range,ftruncate,truncate,rename,renameat,renameat2,link,linkat,unlink,unlinkat,fsync,fdatasync

# The leak checker stops a process traced by strace with a fatal error.
kill_points_env() { env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"; }

kill_points() { kill_points_on "" "$@"; }

kill_points_on() {
  local text=$1 trace
  shift
  trace=$(mktemp "${KILL_POINTS_TMP:-/tmp}/kill-points-XXXXXX")
  kill_points_env strace $kill_points_follow -qq -y -o "$trace" -e trace="$kill_point_calls${kill_points_spread:+,close}" \
    -e signal=none "${kill_points_inject[@]}" "$@" >/dev/null 2>&1
  # A line is "PID CALL(ARGS) = RESULT" ("CALL(ARGS) = RESULT" when only the
  # main thread is traced); a call cut by another thread's line is
  # "PID CALL(ARGS <unfinished ...>", counted once as well. With -y a
  # descriptor shows its path: "write(3</tmp/a.tif>, ...".
  awk -v text="$text" '{ if ($1 ~ /^[0-9]+$/) { pid = $1; head = $2 } else { pid = 0; head = $1 } }
       head !~ /^<\.\.\./ && match(head, /^[a-z0-9_]+\(/) {
         call = substr(head, 1, RLENGTH - 1); n = ++seen[pid " " call]
         args = substr(head, RLENGTH + 1)
         if (args ~ /^[0-9]+</ && (args !~ /^[0-9]+<\// || args ~ /^[0-9]+<\/dev\//)) next
         if (text != "" && !index($0, text)) next
         if (!((call, n) in listed)) { listed[call, n] = 1; print call, n }
       }' "$trace" | sort -k1,1 -k2,2n | kill_points_spread_out
  rm -f "$trace"
}

# The points read ("CALL N", in order), spread as kill_points_spread says.
kill_points_spread_out() {
  [ -n "$kill_points_spread" ] || { cat; return; }
  awk -v k="$kill_points_spread" '{ point[$1, ++count[$1]] = $0 }
       END { for (call in count) { n = count[call]
               for (i = 1; i <= n; i++) if (i <= k || i > n - k || i == int((n + 1) / 2)) print point[call, i] } }' |
    sort -k1,1 -k2,2n
}

killed_at() {
  local call=$1 n=$2
  shift 2
  kill_points_env strace $kill_points_follow -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$n" "$@"
}

failed_at() {
  local call=$1 n=$2 errno=$3
  shift 3
  kill_points_env strace $kill_points_follow -qq -o /dev/null -e trace="$call" -e inject="$call":error="$errno":when="$n" "$@"
}

# Which copy FILE is: old (equal to OLD), new (equal to NEW), other or
# missing.
copy_of() {
  if cmp -s "$1" "$2"; then echo old; elif cmp -s "$1" "$3"; then echo new;
  elif [ -e "$1" ]; then echo other; else echo missing; fi
}

# FILE OLD NEW RESTORE TEXT CMD...: CMD replacing FILE, killed and then
# failing as on a full disk at each of its kill points (those on TEXT when
# TEXT is not empty), the command RESTORE run before each run. After a kill
# FILE must be OLD or NEW; after a run that succeeds, NEW; after one that
# fails, OLD. Prints a line for each run that breaks this and, last, the
# number of points; false when a run broke it or there was no point.
replaced_whole_at_each_point() {
  local file=$1 old=$2 new=$3 restore=$4 text=$5 points=() point call n status ok=0
  shift 5
  mapfile -t points < <($restore && kill_points_on "$text" "$@")
  for point in "${points[@]}"; do
    read -r call n <<<"$point"
    $restore
    killed_at "$call" "$n" "$@" >"${KILL_POINTS_TMP:-/tmp}/run.out" 2>&1
    status=$?
    case "$status:$(copy_of "$file" "$old" "$new")" in
      137:old | 137:new | 0:new) ;;
      *) echo "killed at $call $n: exit $status, the file is $(copy_of "$file" "$old" "$new")"; ok=1 ;;
    esac
    $restore
    failed_at "$call" "$n" ENOSPC "$@" >"${KILL_POINTS_TMP:-/tmp}/run.out" 2>&1
    status=$?
    case "$status:$(copy_of "$file" "$old" "$new")" in
      0:new | [1-9]*:old) ;;
      *) echo "ENOSPC at $call $n: exit $status, the file is $(copy_of "$file" "$old" "$new")"; ok=1 ;;
    esac
  done
  [ "${#points[@]}" -gt 0 ] || { echo "no call changes a file"; ok=1; }
  echo "${#points[@]}"
  return "$ok"
}
