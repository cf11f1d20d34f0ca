# Kill points: a writer run under strace, once to count the calls that change
# files, then once for each of those calls, killed (or failed, as on a full
# disk) right at it. Sourced by the tests of writers; needs strace.
#
#   kill_point_calls         the calls counted: writes, truncations, renames,
#                            unlinks and syncs
#   kill_points CMD...       runs CMD once and prints "CALL N" for every call
#                            it made, N counted per call and per thread as
#                            strace's injection counts them
#   kill_points_on TEXT CMD...
#                            the same, only the calls whose trace line holds
#                            TEXT: in a path argument or in the path of a
#                            file descriptor (strace -y), so the calls on the
#                            files a test watches and not a runtime's own
#   kill_points_on_files CMD...
#                            the same, only the calls on files: writes,
#                            truncations and syncs of a file's descriptor
#                            (not of a pipe, socket, event or /dev), and
#                            every rename and unlink
#   killed_at CALL N CMD...  runs CMD with SIGKILL at the N-th CALL; its
#                            status (137 when the kill came)
#   failed_at CALL N ERRNO CMD...
#                            runs CMD with the N-th CALL failing with ERRNO
#                            (ENOSPC for a full disk); its status
# The listed N still counts every call of its kind, as the injection does.
# The standard streams of CMD are kept; strace's own trace goes to a file in
# ${KILL_POINTS_TMP:-/tmp}. LeakSanitizer cannot run under ptrace, so a
# sanitizer build's CMD runs with detect_leaks=0 (its other checks stay).

kill_point_calls=write,pwrite64,writev,pwritev,ftruncate,truncate,rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync

# ASAN_OPTIONS with leak detection off, the caller's other options kept.
kill_points_asan() { echo "${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"; }

kill_points() { kill_point_list all "" "$@"; }

kill_points_on() {
  local text=$1
  shift
  kill_point_list text "$text" "$@"
}

kill_points_on_files() { kill_point_list files "" "$@"; }

# ONLY (all, text or files) TEXT CMD...
kill_point_list() {
  local only=$1 text=$2 trace
  shift 2
  trace=$(mktemp "${KILL_POINTS_TMP:-/tmp}/kill-points-XXXXXX")
  ASAN_OPTIONS=$(kill_points_asan) strace -f -qq -y -o "$trace" -e trace="$kill_point_calls" -e signal=none "$@" \
    >/dev/null 2>&1
  # A line is "PID CALL(ARGS) = RESULT"; a call cut by another thread's line
  # is "PID CALL(ARGS <unfinished ...>", counted once as well. With -y a
  # descriptor reads "FD<what>": a file's path, or "pipe:[..]", "socket:[..]",
  # "anon_inode:[..]".
  awk -v only="$only" -v text="$text" '$2 !~ /^<\.\.\./ && match($2, /^[a-z0-9_]+\(/) {
         call = substr($2, 1, RLENGTH - 1); n = ++seen[$1 " " call]
         if (only == "text" && !index($0, text)) next
         if (only == "files" && call !~ /^(rename|unlink|truncate)/ &&
             ($0 !~ ("^[0-9]+ +" call "\\([0-9]+</") || $0 ~ ("^[0-9]+ +" call "\\([0-9]+</dev/"))) next
         print call, n
       }' "$trace" | sort -u -k1,1 -k2,2n
  rm -f "$trace"
}

killed_at() {
  local call=$1 n=$2
  shift 2
  ASAN_OPTIONS=$(kill_points_asan) strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$n" "$@"
}

failed_at() {
  local call=$1 n=$2 errno=$3
  shift 3
  ASAN_OPTIONS=$(kill_points_asan) strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":error="$errno":when="$n" \
    "$@"
}
