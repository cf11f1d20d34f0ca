# Installs the TWAIN side in the ZIVRA_ROOT of a test, as the set-up would:
# the board sample's main INI file with the "TWAIN SOURCE" scan source, its
# scanner database, "Relay.INI", the server's controls, Relay_Server and
# twxcallbk registered, zivra.ds under C:\WINDOWS\TWAIN_32\ZIVRA.
# Sourced; install_twain ROOT BIN SAMPLE.
install_twain() {
  local root=$1 bin=$2 sample=$3
  mkdir -p "$root/c/WINDOWS/TWAIN_32/ZIVRA" "$root/c/ZIVRA/DRIVERS" "$root/c/ZIVRA/Bin"
  local line
  line=$(sed -n 2p "$sample/twain/twain_source.ini")
  sed -e "s|@ZPMPATH@|$bin|g" -e "/^\[Sources32_200\]/a $line" "$sample/board/Zivra200.ini" \
    >"$root/c/WINDOWS/Zivra200.ini"
  cp "$sample/board/BPDRIVER.DAT" "$root/c/ZIVRA/DRIVERS/BPDRIVER.DAT"
  cp "$sample/twain/Relay.INI" "$root/c/WINDOWS/Relay.INI"
  local server
  for server in ZScan.ocx ZImgp.ocx ComctlLib.ocx ZSettings.ocx ZViewLib.ocx ZDualDisplay.ocx ZJobResultCol.ocx \
    twxcallbk.dll; do
    ASAN_OPTIONS=detect_leaks=0 "$bin/regsvr32" /s "$bin/$server" || return 1
  done
  "$bin/Relay_Server" -RegServer || return 1
  ln -sf "$bin/zivra.ds" "$root/c/WINDOWS/TWAIN_32/ZIVRA/zivra.ds"
}
