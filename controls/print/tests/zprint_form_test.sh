#!/usr/bin/env bash
# The print control as a user meets it, through examples/print_with_control.sh
# (registered with regsvr32, on a form driven by zvform with
# examples/forms/print.zvf) on two pages made by ImageMagick and a 100-dpi
# printer: the printed and the written pages are the same pictures, and in
# design mode the form's picture shows the design bitmap at its site.
#   zprint_form_test.sh BIN_FOLDER PRINT_WITH_CONTROL
set -euo pipefail
bin=$1 run=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 1 2; do
  convert -size 400x300 xc:white -fill black -draw "rectangle 20,20 $((100 * n)),80" \
    -draw "circle 200,200 230,$((200 + 20 * n))" -monochrome -depth 1 -compress Group4 -density 100 -units PixelsPerInch \
    "$work/page$n.tif"
done
ZIVRA_ROOT=$work/root bash "$run" "$bin" 100 "$work/page1.tif" "$work/page2.tif"

# The design bitmap (28 x 28) at the site: its black frame and the blue
# paper tray.
pixel() {
  pngtopnm "$work/root/design.png" | pnmcut -left "$1" -top "$2" -width 1 -height 1 | pnmnoraw | tail -n 1 |
    tr -s ' ' | sed 's/^ //;s/ $//'
}
[ "$(pixel 40 30)" = "0 0 0" ]
[ "$(pixel 67 57)" = "0 0 0" ]
[ "$(pixel 45 53)" = "40 80 200" ]
[ "$(pixel 100 100)" = "255 255 255" ]
echo "zprint form: all checks passed"
