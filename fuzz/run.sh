#!/bin/bash
# Builds the fuzz targets with clang++ and runs each for a bounded time, starting from
# its seed corpus in fuzz/corpus/<target>. A finding fails the run and leaves the input
# in <build>/artifacts/.
# Usage: bash fuzz/run.sh [seconds per target, 30] [target ...]
#   (targets: intelhex inifile deffile cnffile tcp_reply rtu_reply)
# Environment: FUZZ_BUILD (build folder, build-fuzz), FUZZ_JOBS (targets run at once, 2).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-30}
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then TARGETS=(intelhex inifile deffile cnffile tcp_reply rtu_reply); fi
BUILD=${FUZZ_BUILD:-build-fuzz}
JOBS=${FUZZ_JOBS:-2}

cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD"
mkdir -p "$BUILD/artifacts" "$BUILD/logs"

# New inputs go to a scratch folder, so the corpus in the tree stays the small seed set.
# The options of the sanitizers are the fuzzer's own: a finding must reach libFuzzer,
# which writes the input out.
run_one() {
  local target=$1 work
  work=$(mktemp -d)
  local rc=0 dict=()
  if [ -f "fuzz/$target.dict" ]; then dict=(-dict="fuzz/$target.dict"); fi
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$BUILD/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=10 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$BUILD/artifacts/$target-" \
    "$work" "fuzz/corpus/$target" >"$BUILD/logs/$target.log" 2>&1 || rc=$?
  rm -rf "$work"
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/logs/$target.log" | grep -o '[0-9]*$' || true)
  if [ "$rc" != 0 ]; then
    echo "fuzz $target: FAILED (exit $rc), see $BUILD/logs/$target.log and $BUILD/artifacts/" >&2
    tail -n 40 "$BUILD/logs/$target.log" >&2
    return 1
  fi
  echo "fuzz $target: ${runs:-?} executions in ${SECONDS_EACH} s, no finding"
}

failed=0
pids=()
for target in "${TARGETS[@]}"; do
  if [ ! -x "$BUILD/fuzz_$target" ]; then
    echo "no fuzz target '$target'" >&2
    failed=1
    continue
  fi
  run_one "$target" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$JOBS" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
