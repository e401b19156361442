#!/bin/bash
# Installs the Debian 12 packages that are missing for the build, the tests, the fuzz
# targets (clang), the Debian package (dpkg-shlibdeps and file, for cpack -G DEB), the
# demo (socat) and the benchmark report (iproute2, procps and python3, for bench/report.sh).
# Installing takes root: as root the script calls apt-get itself, otherwise through sudo;
# with nothing missing it needs neither.
set -euo pipefail
PKGS="g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev \
  fonts-dejavu-core fonts-dejavu-extra libjpeg62-turbo-dev libmodbus-dev libgtest-dev libgmock-dev libbenchmark-dev socat srecord \
  clang libclang-rt-14-dev dpkg-dev file iproute2 procps python3"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: missing packages:$missing" >&2
    echo "install-deps: installing them takes root, and this user is not root and has no sudo:" >&2
    echo "  run this script as root (su -c 'bash tools/install-deps.sh'), or install sudo first." >&2
    exit 1
  fi
  SUDO=sudo
fi
# sudo hands apt-get a clean environment, so DEBIAN_FRONTEND goes through env: without it
# a package's configuration may stop to ask a question, with nobody there to answer.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update
# shellcheck disable=SC2086   # one word per package
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
