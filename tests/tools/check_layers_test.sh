#!/bin/bash
# The layer check (tools/check-layers.sh) on copies of the source folders in which one
# include breaks a rule of ARCHITECTURE.md: it must fail and name the file, the line and
# the include. Where the rules allow an include it must pass, or it would be switched
# off the first time it stood in someone's way. The checkout itself is never changed.
#
#   bash tests/tools/check_layers_test.sh [SOURCE_DIR]     (default: this checkout)
set -euo pipefail
SOURCE_DIR=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
CHECK=$SOURCE_DIR/tools/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir "$tree"
for folder in platform comm sim boardconsole k5console converter packaging; do
  cp -r "$SOURCE_DIR/$folder" "$tree/"
done

failed=0
passed=0
fail() { echo "FAIL $*"; failed=$((failed + 1)); }

# The copy as it is: every case below changes one line of a tree that passes.
if ! out=$(bash "$CHECK" "$tree" 2>&1); then
  echo "$out"
  echo "FAIL the unchanged copy of the checkout breaks the layer rule; no case below can tell anything"
  exit 1
fi

# <file> | <include added as line 2 (the file is made when it does not exist)> |
# <what the check must print at the start of a line, or "pass">
cases=$(cat <<'EOF'
platform/core/Timer.cpp       | "comm/ModbusClient.h"           | platform/core/Timer.cpp:2: #include "comm/ModbusClient.h": platform/core includes nothing of ours
platform/core/Paths.cpp       | "../controls/Form.h"            | platform/core/Paths.cpp:2: #include "../controls/Form.h": platform/core includes nothing of ours
platform/controls/Form.cpp    | "comm/ModbusClient.h"           | platform/controls/Form.cpp:2: #include "comm/ModbusClient.h": platform/controls includes only platform/core
comm/serial/CommPort.cpp      | "platform/controls/Form.h"      | comm/serial/CommPort.cpp:2: #include "platform/controls/Form.h": comm/ includes only platform/core
comm/ModbusClient.cpp         | <QTimer>                        | comm/ModbusClient.cpp:2: #include <QTimer>: only each program's main.cpp, platform/qt
sim/personalities/K5Board.cpp | "k5console/StatusDecoder.h"     | sim/personalities/K5Board.cpp:2: #include "k5console/StatusDecoder.h": sim/ includes nothing of ours
sim/RegisterBank.cpp          | "comm/ModbusCrc.h"              | sim/RegisterBank.cpp:2: #include "comm/ModbusCrc.h": sim/ includes nothing of ours
converter/UPellix.cpp         | "boardconsole/UQuorvel.h"       | converter/UPellix.cpp:2: #include "boardconsole/UQuorvel.h": no program includes another program's files
k5console/UZandrel.h          | "converter/VexoRegisters.h"     | k5console/UZandrel.h:2: #include "converter/VexoRegisters.h": no program includes another program's files
k5console/UZandrelPoll.cpp    | "boardconsole/UQuorvel.h"       | k5console/UZandrelPoll.cpp:2: #include "boardconsole/UQuorvel.h": k5console/ takes the shared half of boardconsole/, never
boardconsole/ConsoleForm.h    | "boardconsole/LiveBlock.h"      | boardconsole/ConsoleForm.h:2: #include "boardconsole/LiveBlock.h": the shared half of boardconsole/ includes only
converter/UPellixInfo.cpp     | "platform/qt/QtView.h"          | converter/UPellixInfo.cpp:2: #include "platform/qt/QtView.h": only a program's main.cpp includes the Qt view
boardconsole/tools/make_splash.cpp | "platform/core/Jpeg.h"     | boardconsole/tools/make_splash.cpp:2: #include "platform/core/Jpeg.h": a tool that draws pictures includes nothing of ours
widgets/Panel.cpp             | <vector>                        | widgets/Panel.cpp: belongs to no layer
converter/main.cpp            | <QApplication>                  | pass
k5console/UZandrelPoll.cpp    | "boardconsole/WeekSchedule.h"   | pass
platform/qt/QtView.cpp        | "platform/controls/Form.h"      | pass
comm/serial/CommPort.cpp      | "comm/testing/FakeSerialDevice.h" | pass
EOF
)

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }
while IFS='|' read -r file include expected; do
  file=$(trim "$file") include=$(trim "$include") expected=$(trim "$expected")
  path=$tree/$file
  made=""   # the file, or the first of its folders, that the case adds
  if [ -f "$path" ]; then
    cp -p "$path" "$work/saved"
    sed -i "1a #include $include" "$path"
  else
    made=$path
    folder=$(dirname "$path")
    while [ ! -d "$folder" ]; do made=$folder; folder=$(dirname "$folder"); done
    mkdir -p "$(dirname "$path")"
    printf '// A new file.\n#include %s\n' "$include" >"$path"
  fi
  rc=0
  out=$(bash "$CHECK" "$tree" 2>&1) || rc=$?
  findings=$(grep -c ': #include \|: belongs to no layer' <<<"$out" || true)
  named=$(awk -v e="$expected" 'index($0, e) == 1' <<<"$out" | wc -l)
  if [ "$expected" = pass ]; then
    if [ "$rc" = 0 ]; then passed=$((passed + 1)); else fail "$file with #include $include: refused, but the rules allow it"$'\n'"$out"; fi
  elif [ "$rc" != 1 ] || [ "$findings" != 1 ] || [ "$named" != 1 ]; then
    fail "$file with #include $include: expected exit 1 and one finding, a line starting \"$expected\""$'\n'"$out"
  else
    passed=$((passed + 1))
  fi
  if [ -n "$made" ]; then rm -rf "$made"; else cp -p "$work/saved" "$path"; fi
done <<<"$cases"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
