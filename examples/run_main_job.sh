#!/usr/bin/env bash
# The main job: runs the example host against a sample Windows directory.
set -euo pipefail
build=${1:?build folder}
shift
root=${ZIVRA_ROOT:-$(mktemp -d /tmp/zivra-main-XXXXXX)}
export ZIVRA_ROOT=$root
mkdir -p "$root/c/WINDOWS"
ini="$root/c/WINDOWS/Zivra200.ini"
if [ ! -f "$ini" ]; then
  cp "$(dirname "$0")/sample/Zivra200.ini" "$ini"
fi
"$build/bin/zvstatus" "$@"
