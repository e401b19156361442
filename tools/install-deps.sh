#!/bin/bash
# Installs the Debian 12 packages the build, the tests, the fuzz targets, the Debian package
# (dpkg-shlibdeps and file, for cpack -G DEB) and the demo need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
PKGS="g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev \
  fonts-dejavu-core fonts-dejavu-extra libjpeg62-turbo-dev libmodbus-dev libgtest-dev libgmock-dev libbenchmark-dev socat srecord \
  clang libclang-rt-14-dev dpkg-dev file"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
