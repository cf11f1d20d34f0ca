# Kill points: a writer run under strace, once to count the calls that change
# files, then once for each of those calls, killed (or failed, as on a full
# disk) right at it. Sourced by the tests of writers; needs strace.
#
#   kill_point_calls         the calls counted: writes, truncations, renames,
#                            unlinks and syncs
#   kill_points CMD...       runs CMD once and prints "CALL N" for every call
#                            it made, N counted per call and per thread as
#                            strace's injection counts them
#   kill_points_on_files CMD...
#                            the same, only the calls on files: writes,
#                            truncations and syncs of a file's descriptor
#                            (not of a pipe, socket, event or /dev), and
#                            every rename and unlink; N still counts every
#                            call, as the injection does
#   killed_at CALL N CMD...  runs CMD with SIGKILL at the N-th CALL; its
#                            status (137 when the kill came)
#   failed_at CALL N ERRNO CMD...
#                            runs CMD with the N-th CALL failing with ERRNO
#                            (ENOSPC for a full disk); its status
# The standard streams of CMD are kept; strace's own trace goes to a file in
# ${KILL_POINTS_TMP:-/tmp}.

kill_point_calls=write,pwrite64,writev,pwritev,ftruncate,truncate,rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync

kill_points() {
  local trace
  trace=$(mktemp "${KILL_POINTS_TMP:-/tmp}/kill-points-XXXXXX")
  strace -f -qq -o "$trace" -e trace="$kill_point_calls" -e signal=none "$@" >/dev/null 2>&1
  # A line is "PID CALL(ARGS) = RESULT"; a call cut by another thread's line
  # is "PID CALL(ARGS <unfinished ...>", counted once as well.
  awk '$2 !~ /^<\.\.\./ && match($2, /^[a-z0-9_]+\(/) {
         call = substr($2, 1, RLENGTH - 1); n = ++seen[$1 " " call]
         if (n > most[call]) most[call] = n
       }
       END { for (c in most) for (i = 1; i <= most[c]; i++) print c, i }' "$trace" | sort -k1,1 -k2,2n
  rm -f "$trace"
}

killed_at() {
  local call=$1 n=$2
  shift 2
  strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$n" "$@"
}

failed_at() {
  local call=$1 n=$2 errno=$3
  shift 3
  strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":error="$errno":when="$n" "$@"
}

kill_points_on_files() {
  local trace
  trace=$(mktemp "${KILL_POINTS_TMP:-/tmp}/kill-points-XXXXXX")
  strace -f -qq -y -o "$trace" -e trace="$kill_point_calls" -e signal=none "$@" >/dev/null 2>&1
  # With -y a descriptor reads "FD<what>": a file's path, or "pipe:[..]",
  # "socket:[..]", "anon_inode:[..]".
  awk '$2 !~ /^<\.\.\./ && match($2, /^[a-z0-9_]+\(/) {
         call = substr($2, 1, RLENGTH - 1); n = ++seen[$1 " " call]
         if (call !~ /^(rename|unlink|truncate)/ && $0 !~ ("^[0-9]+ +" call "\\([0-9]+</") ) next
         if (call !~ /^(rename|unlink|truncate)/ && $0 ~ ("^[0-9]+ +" call "\\([0-9]+</dev/")) next
         on_file[call " " n] = 1
       }
       END { for (p in on_file) print p }' "$trace" | sort -k1,1 -k2,2n
  rm -f "$trace"
}
