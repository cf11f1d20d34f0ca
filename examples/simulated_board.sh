# Sourced by the scripts that run a host on the simulated board: makes the
# Windows folders of the root $ZIVRA_ROOT for the board sample's main INI
# file, scanner database and scheduler chains (sched.ini: none; zpm.ini: the
# board module source's barcode and patch code chain), the drivers the board module
# source loads the board with, the annotation fonts, and writes the board's slot.
#
#   simulated_board BIN SAMPLE             BIN the build's output folder,
#                                          SAMPLE examples/sample/board
#   board_slot SAMPLE [KEY=VALUE ...]      the sample's kernel.ini with the
#                                          primitives served, 64 MB, the board
#                                          keeping its loads in the root (a
#                                          board once loaded stays loaded for
#                                          the next process), and more keys in
#                                          its slot (ScannerPages ...)

simulated_board() {
  local bin=$1 sample=$2
  # The board's files are written by the coffwrite tool of the same build:
  # without it every later step would fail on a missing file.
  if [ ! -x "$bin/coffwrite" ]; then
    echo "simulated_board: $bin/coffwrite is missing: build the coffwrite_tool target" >&2
    exit 1
  fi
  mkdir -p "$ZIVRA_ROOT/c/WINDOWS" "$ZIVRA_ROOT/c/ZIVRA/DRIVERS" "$ZIVRA_ROOT/c/ACB/BIN"
  # The scanning API's scanner database and the board loader's driver database.
  cp "$sample/BPDRIVER.DAT" "$ZIVRA_ROOT/c/ZIVRA/DRIVERS/BPDRIVER.DAT"
  cp "$sample/BPDRIVER.DAT" "$ZIVRA_ROOT/c/ACB/BIN/bpdriver.dat"
  cp "$sample/sched.ini" "$ZIVRA_ROOT/c/WINDOWS/sched.ini"
  cp "$sample/zpm.ini" "$ZIVRA_ROOT/c/WINDOWS/zpm.ini"
  sed "s|@ZPMPATH@|$bin|" "$sample/Zivra200.ini" > "$ZIVRA_ROOT/c/WINDOWS/Zivra200.ini"
  # The board configuration file of the slot's board, as an installer leaves it.
  printf 'ENGINE1 TX3100 12D 59\r\n' > "$ZIVRA_ROOT/c/WINDOWS/ACB.CFG"
  module_board "$bin" "$sample"
  annotation_fonts "$bin"
}

# The annotation fonts of the installation, beside the drivers: a scan job
# puts the one its image-processing settings name on the board (face HELV or
# TMRM, digit 2 or 3, orientation P, 9 or 2, size 08, 10 or 12).
annotation_fonts() {
  local bin=$1 dir=$ZIVRA_ROOT/c/ZIVRA/DRIVERS face digit turn size
  "$bin/coffwrite" font "$dir/font.bff" 4096
  for face in HELV TMRM; do for digit in 2 3; do for turn in P 9 2; do for size in 08 10 12; do
    cp "$dir/font.bff" "$dir/$face$digit$turn$size.BFF"
  done; done; done; done
  rm "$dir/font.bff"
}

board_slot() {
  local sample=$1
  shift
  {
    sed "s|@DATABASE@|$sample/BPDRIVER.DAT|" "$sample/kernel.ini"
    # The OS serves the standard primitives the module source's load script
    # loads; 64 MB hold the gray letter sides the module keeps ahead.
    printf 'Primitives=1\r\nMemorySize=0x4000000\r\nBoardState=%s\r\n' "$ZIVRA_ROOT/board1.state"
    local key
    for key in "$@"; do printf '%s\r\n' "$key"; done
  } > "$ZIVRA_ROOT/c/WINDOWS/kernel.ini"
}

# For the board the module source ("Module") loads with the script it writes
# from the scanner database: the sample's driver sections beside the
# database (the CV-20 in the Corvid group, its scanner aligned on the front
# at 8) and the files they name, made by coffwrite, in the drivers folder.
module_board() {
  local bin=$1 sample=$2
  local dir=$ZIVRA_ROOT/c/ZIVRA/DRIVERS
  sed '/^Model=CV20$/,/^ScanOption=/s|^ScanOption=SIMPLEX$|ScanOption=FRONT 8|; s|^Model=CV20$|&\nDeviceGroup=CorvidGroup|' \
    "$sample/BPDRIVER.DAT" > "$dir/BPDRIVER.DAT"
  cat "$sample/drivers.dat" >> "$dir/BPDRIVER.DAT"
  "$bin/coffwrite" os "$dir/acbos.out" 0x0305
  # One primitive object, copied under every name the sections give.
  "$bin/coffwrite" primitive "$dir/timer.o" 017A
  local object
  for object in clock phl dma pie uart image scomp comp text patch barrd skew lca scanner corvid \
                MBSCAN MBROT MBCOMP MBSCALE MBDECOMP MBBAR MBSKEW MBPATCH; do
    case $object in MB*) object=$object.O ;; *) object=$object.o ;; esac
    cp "$dir/timer.o" "$dir/$object"
  done
  "$bin/coffwrite" lca "$dir/corvid.lca" 128
}
