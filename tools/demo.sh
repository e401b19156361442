#!/bin/bash
# Try a console without a board: installs what is missing, builds the console and the
# board simulator, starts a simulated board on a pseudo-terminal and starts the console
# with COM1 pointed at it. Press "Connect" to see live values.
#
#   bash tools/demo.sh             the Quorvel console with a simulated J7 board
#   bash tools/demo.sh quorvel     the same
#   bash tools/demo.sh zandrel     the Zandrel console with a simulated K5 controller
#   bash tools/demo.sh pellix      the converter manager with a simulated VEXO converter
#
# Needs no root to run (the simulator speaks Modbus RTU over the pseudo-terminal;
# only installing missing packages asks for sudo).
set -euo pipefail
CONSOLE=${1:-quorvel}
case "$CONSOLE" in
  quorvel) BOARD=j7; BOARD_NAME="J7 board"; TARGET=quorvel; PROGRAM=boardconsole/quorvel; INI=Quorvel.ini ;;
  zandrel) BOARD=k5; BOARD_NAME="K5 controller"; TARGET=zandrel; PROGRAM=k5console/zandrel; INI=D5Urizaz.ini ;;
  pellix) BOARD=vexo; BOARD_NAME="VEXO converter"; TARGET=pellix; PROGRAM=converter/pellix; INI=VexoManager.ini ;;
  *)
    echo "usage: bash tools/demo.sh [quorvel|zandrel|pellix]" >&2
    exit 2
    ;;
esac
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash tools/install-deps.sh

BUILD="$ROOT/build-demo"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target "$TARGET" boardsim

SIM_LOG=$(mktemp)
"$BUILD/sim/boardsim" "$BOARD" --pty >"$SIM_LOG" 2>&1 &
SIM_PID=$!
cleanup() {
  kill "$SIM_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
  rm -f "$SIM_LOG"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The simulator prints the slave side of its pseudo-terminal.
PTY=""
for _ in $(seq 1 100); do
  PTY=$(grep -o '/dev/pts/[0-9]*' "$SIM_LOG" | head -n 1 || true)
  [ -n "$PTY" ] && break
  if ! kill -0 "$SIM_PID" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$PTY" ]; then
  echo "The $BOARD_NAME simulator did not report its pseudo-terminal:" >&2
  cat "$SIM_LOG" >&2
  exit 1
fi

# A console keeps its ini in the folder it is started from, the converter manager beside
# the program; either starts with the serial line on COM1 chosen.
DEMO="$BUILD/demo"
mkdir -p "$DEMO"
if [ "$CONSOLE" = pellix ]; then
  INI_PATH="$BUILD/converter/$INI"
  [ -f "$INI_PATH" ] || printf '[Connection]\nMode=1\nCOM Port=0\n' >"$INI_PATH"
elif [ ! -f "$DEMO/$INI" ]; then
  printf '[Connection]\nMode=1\nCOM Port=0\nReadPeriod=1\nAddress=1\n' >"$DEMO/$INI"
fi
echo "Simulated $BOARD_NAME on $PTY (COM1). Press \"Connect\" in the window."
cd "$DEMO"
COM1="$PTY" "$BUILD/$PROGRAM"
