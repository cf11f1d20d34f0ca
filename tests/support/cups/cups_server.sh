#!/usr/bin/env bash
# A CUPS server of a test's own: a private socket and configuration in a
# folder, nothing of the machine's CUPS touched. Queues keep every document
# they are sent in FOLDER/kept as job-N.out (the "keep" backend), so a test
# can look at what reached the printer.
#
#   cups_server.sh start FOLDER        starts cupsd; exit 1 with a line why
#   cups_server.sh queue FOLDER NAME   adds a colour, two-sided PDF queue
#   cups_server.sh raster FOLDER NAME  adds the same queue taking PWG raster
#                                      and no PDF, as a raster-only driver
#   cups_server.sh disable FOLDER NAME stops the queue, as its user would
#   cups_server.sh stop FOLDER         ends cupsd
#
# Callers set CUPS_SERVER=FOLDER/cups.sock for the CUPS clients they run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
action=$1 dir=$2

start() {
  command -v cupsd >/dev/null || { echo "cupsd is not installed" >&2; exit 1; }
  mkdir -p "$dir"/{root,spool,cache,state,log,tmp,kept,bin/backend}
  chmod 755 "$dir"
  chmod 1777 "$dir/tmp" "$dir/kept"
  cat >"$dir/root/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$dir/root/cups-files.conf" <<CONF
ServerRoot $dir/root
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin $dir/bin
DataDir /usr/share/cups
CONF
  # The machine's helpers and backends, and the keeping backend. None of its
  # filters: a queue takes only what its PPD passes on unchanged, whatever
  # this machine has installed.
  for f in /usr/lib/cups/*; do
    case $(basename "$f") in backend | filter) ;; *) ln -s "$f" "$dir/bin/" ;; esac
  done
  cat >"$dir/bin/backend/keep" <<'KEEP'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct keep "Unknown" "Keep documents"'; exit 0; }
out="${DEVICE_URI#keep:}/job-$1.out"
if [ $# -ge 6 ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi
mv "$out.part" "$out"
KEEP
  chmod 700 "$dir/bin/backend/keep"
  # cupsd keeps none of the caller's descriptors: a caller reading this
  # script's output to its end must not wait for the server.
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
    done
    exec cupsd -f -c "$dir/root/cupsd.conf" -s "$dir/root/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1
  ) &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 100); do
    if [ -S "$dir/cups.sock" ] && CUPS_SERVER="$dir/cups.sock" lpstat -r >/dev/null 2>&1; then exit 0; fi
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "cupsd did not start: $(tail -n 3 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')" >&2
  stop
  exit 1
}

queue() {
  CUPS_SERVER="$dir/cups.sock" lpadmin -p "$1" -E -v "keep:$dir/kept" -P "$2" 2>/dev/null
}

# The keeping PPD with its one filter taking PWG raster in place of PDF.
raster_ppd() {
  sed -e 's|^\*cupsFilter: .*|*cupsFilter2: "image/pwg-raster image/pwg-raster 0 -"|' \
    -e 's|^\*NickName: .*|*NickName: "Keep PWG raster"|' "$here/keep.ppd" >"$dir/raster.ppd"
  echo "$dir/raster.ppd"
}

stop() {
  [ -f "$dir/cupsd.pid" ] || return 0
  local pid; pid=$(cat "$dir/cupsd.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/cupsd.pid"
}

case $action in
  start) start ;;
  queue) queue "$3" "$here/keep.ppd" ;;
  raster) queue "$3" "$(raster_ppd)" ;;
  disable) CUPS_SERVER="$dir/cups.sock" cupsdisable "$3" ;;
  stop) stop ;;
  *) echo "usage: cups_server.sh start|queue|raster|disable|stop FOLDER [NAME]" >&2; exit 2 ;;
esac
