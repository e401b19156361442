#!/bin/bash
# What CI runs, in this order: installs what is missing (tools/install-deps.sh); builds
# everything (RelWithDebInfo) and runs every test; builds everything once more as users
# and benchmarks build it (Release, -O3), installs that build and builds its Debian
# package to check both (tools/install-check.sh); builds everything with
# AddressSanitizer + UndefinedBehaviorSanitizer and runs every test again; runs the
# serial port's tests under ThreadSanitizer; runs each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

# The integration tests serve Modbus TCP on port 502 of 127.0.0.x. A user who may not
# open that port would otherwise learn it only from a page of failed tests after the
# whole build, so say it before anything is installed or built.
if [ "$(id -u)" != 0 ]; then
  port_start=$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start 2>/dev/null || echo 1024)
  if [ "$port_start" -gt 502 ]; then
    echo "test.sh: the integration tests serve Modbus TCP on port 502, which this user may not open" >&2
    echo "  (net.ipv4.ip_unprivileged_port_start is $port_start). Run the tests as root, or lower the" >&2
    echo "  privileged port range first: sudo sysctl net.ipv4.ip_unprivileged_port_start=502" >&2
    exit 1
  fi
fi

bash tools/install-deps.sh
JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$JOBS"
ctest --test-dir build -j"$JOBS" --output-on-failure --timeout 300

# Release: only built, the tests above ran already; -O3 warns where -O2 does not.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release -j"$JOBS"

# The Release build installed as a user installs it, moved, and as a Debian package:
# relative RUNPATHs, every program starts from elsewhere, the consoles find their
# definition files, another program links libcorvane.so (tools/install-check.sh).
bash tools/install-check.sh build-release

cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_BENCH=OFF
cmake --build build-san -j"$JOBS"
ctest --test-dir build-san -j"$JOBS" --output-on-failure --timeout 600

# The serial port's threads once more under ThreadSanitizer (only the targets that
# the custom target tsan_tests names, and only the tests labelled tsan).
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTSAN=ON -DBUILD_GUI=OFF -DBUILD_BENCH=OFF
cmake --build build-tsan -j"$JOBS" --target tsan_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L tsan -j"$JOBS" --output-on-failure --timeout 600

# Each fuzz target for 30 s from its seed corpus (clang++ and libFuzzer, its own build).
bash fuzz/run.sh 30
