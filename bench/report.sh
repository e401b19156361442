#!/bin/bash
# Builds the benchmarks in Release (build-bench/) and runs, in one go, every figure of
# the table at the top of bench/README.md: request rates over TCP and over a
# pseudo-terminal beside a libmodbus client, the delay from a reply's last byte to its
# callback, the full firmware download on the paced line, the load of the K5 parameter
# set from 1 MB and 10 MB configuration files, and the idle cost and peak memory of the
# three programs. Prints the raw output of each run, then the figures as
# a table. Takes about 15 minutes.
#
# Needs, besides the build's packages (tools/install-deps.sh installs all of these):
#   root         the TCP benchmark runs in a network namespace of its own (unshare -n),
#                where it serves port 502: making the namespace and opening a port
#                below 1024 both take root;
#   iproute2     ip, to bring up the loopback device inside that namespace;
#   procps       free and uptime, for the machine and its load in the report;
#   python3      bench/summarise.py, which turns the raw results into the tables.
# They are checked before the build, so a missing one costs no build time.
#
#   bash bench/report.sh [idle-seconds]      (default 60 per state)
#
# Raw results are kept in build-bench/report-<UTC time>/.
set -euo pipefail
if [ "$(id -u)" != 0 ]; then
  echo "report.sh: run it as root: the TCP benchmark serves port 502 in a network namespace of its own (unshare -n)," >&2
  echo "  and both take root" >&2
  exit 1
fi
missing=""
for need in ip:iproute2 free:procps uptime:procps python3:python3; do
  command -v "${need%%:*}" >/dev/null || missing="$missing ${need%%:*} (package ${need#*:})"
done
if [ -n "$missing" ]; then
  echo "report.sh: missing:$missing; bash tools/install-deps.sh installs them" >&2
  exit 1
fi
IDLE_SECONDS=${1:-60}
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="$ROOT/build-bench"
JOBS=$(( $(nproc) < 8 ? $(nproc) : 8 ))
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target bench_tcp bench_serial_rtu bench_download bench_parameter_files program_idle

OUT="$BUILD/report-$(date -u +%Y%m%dT%H%M%SZ)"
mkdir -p "$OUT"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

section() { echo; echo "== $* ($(date -u +%H:%M:%S), load $(cut -d' ' -f1-3 /proc/loadavg))"; }

{
  echo "date:      $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine:   $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GiB"
  echo "system:    $(. /etc/os-release; echo "$PRETTY_NAME"), kernel $(uname -r)"
  echo "compiler:  $(g++ --version | head -n 1)"
  echo "build:     Release ($BUILD)"
  echo "Qt:        $(pkg-config --modversion Qt6Core)"
  echo "libmodbus: $(pkg-config --modversion libmodbus)"
  echo "uptime before: $(uptime)"
} | tee "$OUT/machine.txt"

section "TCP reads, ours and libmodbus (bench_tcp)"
unshare -n bash -c "ip link set lo up; '$BUILD/bench/tcp/bench_tcp' --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_out='$OUT/tcp.json' --benchmark_out_format=json"

section "RTU round trips on a pseudo-terminal, ours and libmodbus (bench_serial_rtu)"
"$BUILD/bench/serial/bench_serial_rtu" --benchmark_min_time=2 --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_out="$OUT/rtu.json" --benchmark_out_format=json

section "Full firmware download on the paced line (bench_download)"
"$BUILD/bench/download/bench_download" --benchmark_filter=PacedLine \
  --benchmark_out="$OUT/download.json" --benchmark_out_format=json

section "K5 parameter set loaded from large configuration files (bench_parameter_files)"
"$BUILD/bench/files/bench_parameter_files" --benchmark_repetitions=5 \
  --benchmark_out="$OUT/files.json" --benchmark_out_format=json

for program in quorvel zandrel pellix; do
  section "Idle cost of $program (program_idle, $IDLE_SECONDS s per state)"
  "$BUILD/bench/idle/program_idle" "$program" "$IDLE_SECONDS" 2>"$OUT/idle-$program.err" | tee "$OUT/idle-$program.txt"
done

echo "uptime after: $(uptime)" | tee -a "$OUT/machine.txt"
section "Summary"
python3 "$ROOT/bench/summarise.py" "$OUT" | tee "$OUT/summary.md"
