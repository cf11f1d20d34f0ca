#!/usr/bin/env bash
# The scanning server's presets through the controls (forms/presets.zvf in
# zvform): on a simulated board whose source "Module" is the board process
# module and whose chain holds the clean-up, barcode and form recognition
# modules, a preset is written into the sections of a presets file and read
# back after a second preset was kept, and the form templates are read from
# a template file. The script's expects must hold; then the presets file must
# hold each preset's sections with the values written.
# Usage: zvform_presets_test.sh BIN_FOLDER
set -uo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIVRA_ROOT=$work/root
. "$here/simulated_board.sh"
simulated_board "$bin" "$here/sample/board"
board_slot "$here/sample/board"
c=$ZIVRA_ROOT/c
printf '[SCHEDMOD_ZPM]\r\nbEnable=1\r\nProcessCount=5\r\nProcess1=bordermod.zpm\r\nProcess2=deskewmod.zpm\r\nProcess3=barmod.zpm\r\nProcess4=patchmod.zpm\r\nProcess5=formmod.zpm\r\n' \
  > "$c/WINDOWS/zpm.ini"
printf '\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n' >> "$c/WINDOWS/Zivra200.ini"
mkdir -p "$c/ZIVRA/BOARD" "$c/ZIVRA/Bin/Presets" "$c/ZIVRA/FORMS"
cp "$here/sample/board/START.SCR" "$c/ZIVRA/BOARD/START.SCR"
# The template file: two template sections (the marker key) around a
# section that is not one.
printf '%s\r\n' '[Invoice]' 'ZViewZoneInfo=ZViewZoneInfo' 'TemplateTag=INV' 'TemplateFileName=C:\ZIVRA\FORMS\invoice.tif' \
  'TemplatePageNum=1' 'TemplateSectionName=Invoice' '' '[Notes]' 'Owner=accounts' '' '[Order]' \
  'ZViewZoneInfo=ZViewZoneInfo' 'TemplateTag=ORD' 'TemplateFileName=C:\ZIVRA\FORMS\twopage.tif' 'TemplatePageNum=2' \
  > "$c/ZIVRA/FORMS/forms.ini"
for ocx in ZScan ZImgp ZForm; do "$bin/regsvr32" "$bin/$ocx.ocx" > /dev/null || exit 1; done
bad=0
(cd "$here/forms" && "$bin/zvform" presets.zvf) > "$work/out.txt" || bad=1
cat "$work/out.txt"
presets=$c/ZIVRA/Bin/Presets/Module.ini
# A key's value in a section of the presets file.
key() { awk -v s="[$1]" -v k="$2" '{ sub(/\r$/, "") } /^\[/ { in_s = ($0 == s); next }
  in_s && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }' "$presets"; }
check() {  # SECTION KEY VALUE
  local got
  got=$(key "$1" "$2")
  [ "$got" = "$3" ] || { echo "check: [$1] $2 is '$got', not '$3'"; bad=1; }
}
check "Group 1 ZImgp" SkewCorrect 1
check "Group 1 ZImgp" SkewMaxAngle 5.500
check "Group 1 ZImgp" BarMax 3
check "Group 1 ZImgp" Barcode 1
check "Group 1 ZImgp" BarType 5
check "Group 1 ZImgp" BlackBorderCropImage 1
check "Group 1 ZForm" Recognize 1
check "Group 1 ZForm" TopCandidates 2
check "Group 2 ZImgp" SkewCorrect 0
check "Group 2 ZImgp" SkewMaxAngle 1.000
check "Group 2 ZImgp" Barcode 0
check "Group 2 ZForm" Recognize 0
# Nothing of the form recognition settings in the image-processing section.
[ -z "$(key "Group 1 ZImgp" Recognize)" ] || { echo "check: [Group 1 ZImgp] holds Recognize"; bad=1; }
[ "$bad" = 0 ] && echo "check: the preset's sections hold what was written, and read back"
exit "$bad"
