# Sourced by the TWAIN benches: the machine root $ZIVRA_ROOT with the
# simulated board of the board sample, the TWAIN side installed, and the
# server unattended (no prompt before a scan without its window, always a
# batch).
#   twain_root BIN EXAMPLES     BIN the build's output folder, EXAMPLES examples/
twain_root() {
  local bin=$1 examples=$2
  . "$examples/simulated_board.sh"
  . "$examples/tests/twain_install.sh"
  simulated_board "$bin" "$examples/sample/board"
  board_slot "$examples/sample/board"
  install_twain "$bin" "$examples/sample" >/dev/null || { echo "the TWAIN side does not install" >&2; exit 1; }
  unattended_relay
}
