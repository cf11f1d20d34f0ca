#!/usr/bin/env bash
# Installs what the build, the tests and the examples need, from Debian's
# packages. Runs as root; does nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libzxing-dev zint
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs libtiff-dev libtiff-tools
  libleptonica-dev
  libpng-dev libfreetype-dev fonts-liberation
  imagemagick netpbm
  clang libclang-rt-14-dev
  libffi-dev
  libcups2-dev libcairo2-dev
  cups-daemon cups-client poppler-utils
  xvfb xdotool x11-apps libxcb1-dev libxcb-xtest0-dev
  strace acl attr bindfs
)

missing=()
for p in "${packages[@]}"; do
  grep -q 'install ok installed' <(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: run as root to install packages" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
