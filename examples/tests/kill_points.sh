# Kill points: a writer run under strace, once to count the calls that change
# files, then once for each of those calls, killed (or failed, as on a full
# disk) right at it. Sourced by the tests of writers; needs strace.
#
#   kill_point_calls         the calls counted: writes, truncations, renames,
#                            unlinks and syncs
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
# The standard streams of CMD are kept; strace's own trace goes to a file in
# ${KILL_POINTS_TMP:-/tmp}. A sanitizer build's leak check, which cannot run
# under strace, is off for CMD.

kill_point_calls=write,pwrite64,writev,pwritev,ftruncate,truncate,rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync

# The leak checker stops a process traced by strace with a fatal error.
kill_points_env() { env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"; }

kill_points() { kill_points_on "" "$@"; }

kill_points_on() {
  local text=$1 trace
  shift
  trace=$(mktemp "${KILL_POINTS_TMP:-/tmp}/kill-points-XXXXXX")
  kill_points_env strace -f -qq -y -o "$trace" -e trace="$kill_point_calls" -e signal=none "$@" >/dev/null 2>&1
  # A line is "PID CALL(ARGS) = RESULT"; a call cut by another thread's line
  # is "PID CALL(ARGS <unfinished ...>", counted once as well. With -y a
  # descriptor shows its path: "write(3</tmp/a.tif>, ...".
  awk -v text="$text" '$2 !~ /^<\.\.\./ && match($2, /^[a-z0-9_]+\(/) {
         call = substr($2, 1, RLENGTH - 1); n = ++seen[$1 " " call]
         args = substr($2, RLENGTH + 1)
         if (args ~ /^[0-9]+</ && (args !~ /^[0-9]+<\// || args ~ /^[0-9]+<\/dev\//)) next
         if (text != "" && !index($0, text)) next
         if (!((call, n) in listed)) { listed[call, n] = 1; print call, n }
       }' "$trace" | sort -k1,1 -k2,2n
  rm -f "$trace"
}

killed_at() {
  local call=$1 n=$2
  shift 2
  kill_points_env strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$n" "$@"
}

failed_at() {
  local call=$1 n=$2 errno=$3
  shift 3
  kill_points_env strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":error="$errno":when="$n" "$@"
}
