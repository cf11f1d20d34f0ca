# Sourced by the scripts that run zvosprey on a private X server:
#   source zvosprey_x_setup.sh ZVOSPREY REGSVR32 PLUGINS [PROGRAM...]
# It brings in xvfb_server.sh (a work folder with its own ZIVRA_ROOT, the
# server's helpers), sets zvosprey, regsvr32, plugins, bin (their folder)
# and windows (the Windows directory), and registers the hub, the trap
# server, the test plug-ins and each PROGRAM of bin: a library (.dll, .ocx)
# through regsvr32, a program as a local server (-RegServer).
#   paper_out_returns   makes paper out end the run (its action Return)
#                       instead of asking the operator
zvosprey=$1 regsvr32=$2 plugins=$3
shift 3
bin=$(dirname "$zvosprey")
source "$(dirname "${BASH_SOURCE[0]}")/../xvfb_server.sh"
windows=$ZIVRA_ROOT/c/WINDOWS
mkdir -p "$windows"

"$regsvr32" /s "$bin/OspreyHub.dll"
"$regsvr32" /s "$bin/OspreyTraps.dll"
"$plugins" -RegServer
for registered in "$@"; do
  case $registered in
    *.dll | *.ocx) "$regsvr32" /s "$bin/$registered" ;;
    *) "$bin/$registered" -RegServer ;;
  esac
done

paper_out_returns() {
  printf '[Actions]\r\nTrap-OutOfPaper=2\r\n' >"$windows/Default traps.cts"
}
