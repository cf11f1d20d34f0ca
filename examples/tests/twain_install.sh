# Installs the TWAIN side in $ZIVRA_ROOT, as the set-up would, on the
# simulated board (simulated_board.sh, already set up): the "TWAIN SOURCE"
# scan source in the main INI file, "Relay.INI", the server's controls,
# Relay_Server and twxcallbk registered, zivra.ds under
# C:\WINDOWS\TWAIN_32\ZIVRA, and the board, when its slot is written,
# loaded with the source's default script (the load the scan control's
# reset runs), which it keeps for the processes that follow.
# Sourced; install_twain BIN SAMPLE (SAMPLE: examples/sample), then, for a
# machine nobody sits at, unattended_relay.
install_twain() {
  local bin=$1 sample=$2 root=$ZIVRA_ROOT
  mkdir -p "$root/c/WINDOWS/TWAIN_32/ZIVRA" "$root/c/ZIVRA/Bin/Presets" "$root/c/ZIVRA/BOARD"
  cp "$sample/board/START.SCR" "$root/c/ZIVRA/BOARD/START.SCR"
  local line
  line=$(sed -n 2p "$sample/twain/twain_source.ini")
  sed -i "/^\[Sources32_200\]/a $line" "$root/c/WINDOWS/Zivra200.ini"
  cp "$sample/twain/Relay.INI" "$root/c/WINDOWS/Relay.INI"
  local server
  for server in ZScan.ocx ZImgp.ocx ComctlLib.ocx ZSettings.ocx ZViewLib.ocx ZDualDisplay.ocx ZJobResultCol.ocx ZTabbedDialog.ocx \
    twxcallbk.dll; do
    ASAN_OPTIONS=detect_leaks=0 "$bin/regsvr32" /s "$bin/$server" || return 1
  done
  "$bin/Relay_Server" -RegServer || return 1
  ln -sf "$bin/zivra.ds" "$root/c/WINDOWS/TWAIN_32/ZIVRA/zivra.ds"
  # The Reset dialog without a window (caller -2) runs the load; a load that
  # fails shows in its result, not in the program's exit status. A machine
  # whose board slot is not written yet has no board to load.
  [ -f "$root/c/WINDOWS/kernel.ini" ] || return 0
  local loaded
  loaded=$(ASAN_OPTIONS=detect_leaks=0 "$bin/zvdialog" --source "TWAIN SOURCE" --caller -2 --ok 12) || return 1
  grep -q '^result: 0 ' <<<"$loaded" || { echo "the board does not load: $loaded" >&2; return 1; }
}

# The installed server scans without its window without asking the person,
# and always as a batch ("Relay.INI" [General] ShowNonUI and AlwaysBatch).
unattended_relay() {
  sed -i 's/^InstallDir=.*$/&\nShowNonUI=False\r\nAlwaysBatch=True\r/' "$ZIVRA_ROOT/c/WINDOWS/Relay.INI"
}

# The Relay_Server processes of this machine root, a process id a line.
relay_servers() {
  local pid
  for pid in $(pgrep -x Relay_Server); do
    grep -qxF "ZIVRA_ROOT=$ZIVRA_ROOT" <({ tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null) && echo "$pid"
  done
}

# Waits for every Relay_Server of this root to end; false when one outlives
# SECONDS (default 60), a guard against a server that never ends.
relay_servers_ended() {
  local pid
  for pid in $(relay_servers); do timeout "${1:-60}" tail --pid="$pid" -s 0.1 -f /dev/null || return 1; done
}
