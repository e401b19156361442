#!/bin/bash
# Checks the layer rule of ARCHITECTURE.md ("Layers") on the #include lines of the
# sources that build the programs, the library and the simulators. A rule that only a
# reader keeps is broken by the first hurried change; this one fails the tests instead.
#
#   bash tools/check-layers.sh [SOURCE_DIR]     (default: the checkout this script is in)
#
# Prints every include that breaks a rule as file:line, the include and the rule, and
# exits 1; exits 0 when none does. Plain bash and awk, so it runs before anything is built.
#
# What is read: every .h/.cpp (and .c, .cc, .hpp, .inc) file below SOURCE_DIR, except in
# tests/, bench/ and fuzz/ (a test may reach into any layer it tests), in hidden folders
# and in build folders (any folder holding a CMakeCache.txt). Every #include line counts,
# also one under #if: a rule holds for every configuration. An include written from the
# top of the tree ("comm/ModbusClient.h", as the tree writes them) is taken as written;
# one relative to its own file ("EventLoop.h", "../core/Timer.h") is resolved from that
# file's folder first, as the compiler does.
#
# The layers, by folder (the first line that matches a file wins):
#   platform/core/           core       includes nothing of ours but platform/core
#   platform/controls/       controls   + platform/core
#   platform/qt/             qt         + platform/core, platform/controls; includes Qt
#   comm/ (with serial/ and testing/, which are built into the same archives)
#                            comm       + platform/core
#   sim/ (with personalities/)
#                            sim        nothing of ours but sim/: a test's peer is built on
#                                       libmodbus, never on our client code or the programs
#   boardconsole/tools/, converter/tools/, packaging/
#                            tool       the tools that draw pictures and icons: nothing of ours
#   boardconsole/UQuorvel*, UChart.*, LiveBlock.*, main.cpp
#                            quorvel    the Quorvel console's own files
#   boardconsole/ (the rest) shared     the half both consoles share
#   k5console/               zandrel    the Zandrel console
#   converter/               pellix     the Pellix converter manager
# A program (quorvel, zandrel, pellix) includes platform/core, platform/controls, comm/
# and its own files; Quorvel and Zandrel also the shared half of boardconsole/, which
# itself includes none of the programs' own files, so Zandrel never reaches a Quorvel
# file through it. Only a program's main.cpp includes the Qt view (platform/qt/).
# Qt's headers (<QWidget>, <QtCore/...>, <qdrawutil.h>) are included only in
# platform/qt/, in the programs' main.cpp files and in packaging/, whose icon tool
# draws with QtGui at build time and is never part of a program.
# A source in a folder that no line above names fails too: a new folder gets its layer
# here and in ARCHITECTURE.md before it can escape the rule.
set -euo pipefail
SOURCE_DIR=$(cd "${1:-$(dirname "$0")/..}" && pwd)

files=$(cd "$SOURCE_DIR" && find . -mindepth 1 \
          \( -type d \( -name '.*' -o -path ./tests -o -path ./bench -o -path ./fuzz \
                        -o -exec test -e '{}/CMakeCache.txt' ';' \) -prune \) \
          -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inc' -o -name '*.c' -o -name '*.cc' \
                        -o -name '*.cpp' \) -print | sed 's|^\./||' | LC_ALL=C sort)
if [ -z "$files" ]; then
  echo "check-layers: no sources found in $SOURCE_DIR" >&2
  exit 2
fi
tops=$(cd "$SOURCE_DIR" && find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' | sed 's|^\./||')

cd "$SOURCE_DIR"
awk -v tops="$tops" '
function normalize(path,    n, parts, out, i, k) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == ".." && k > 0 && out[k] != "..") { k--; continue }
        out[++k] = parts[i]
    }
    path = ""
    for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
    return path
}
function layer(path) {
    if (path ~ /^platform\/core\//) return "core"
    if (path ~ /^platform\/controls\//) return "controls"
    if (path ~ /^platform\/qt\//) return "qt"
    if (path ~ /^comm\//) return "comm"
    if (path ~ /^sim\//) return "sim"
    if (path ~ /^(boardconsole\/tools|converter\/tools|packaging)\//) return "tool"
    if (path ~ /^boardconsole\/(UQuorvel[^\/]*|UChart\.[^\/]*|LiveBlock\.[^\/]*|main\.cpp)$/) return "quorvel"
    if (path ~ /^boardconsole\//) return "shared"
    if (path ~ /^k5console\//) return "zandrel"
    if (path ~ /^converter\//) return "pellix"
    return ""
}
function ours(path,    top) {
    top = path
    sub(/\/.*/, "", top)
    return path ~ /\// && (top in ourTops)
}
function isMain(path) {
    return path ~ /^(boardconsole|k5console|converter)\/main\.cpp$/
}
function allowed(from, to, file) {
    if (to == from) return 1
    if (from == "controls") return to == "core"
    if (from == "qt") return to == "core" || to == "controls"
    if (from == "comm") return to == "core"
    if (from == "shared") return to == "core" || to == "controls" || to == "comm"
    if (from == "quorvel" || from == "zandrel" || from == "pellix") {
        if (to == "core" || to == "controls" || to == "comm") return 1
        if (to == "shared") return from != "pellix"
        if (to == "qt") return isMain(file)
    }
    return 0
}
function rule(from, to) {
    if (from == "core") return "platform/core includes nothing of ours outside platform/core"
    if (from == "controls") return "platform/controls includes only platform/core"
    if (from == "qt") return "platform/qt includes only platform/core and platform/controls"
    if (from == "comm") return "comm/ includes only platform/core"
    if (from == "sim") return "sim/ includes nothing of ours outside sim/"
    if (from == "tool") return "a tool that draws pictures includes nothing of ours"
    if (to == "qt") return "only a program'"'"'s main.cpp includes the Qt view (platform/qt)"
    if (from == "shared")
        return "the shared half of boardconsole/ includes only platform/core, platform/controls and comm/"
    if (from == "zandrel" && to == "quorvel")
        return "k5console/ takes the shared half of boardconsole/, never the Quorvel console'"'"'s own files"
    if (to == "quorvel" || to == "shared" || to == "zandrel" || to == "pellix")
        return "no program includes another program'"'"'s files"
    return "a program includes only platform/core, platform/controls, comm/, its own files and (the consoles) the shared half of boardconsole/"
}
BEGIN {
    n = split("platform comm package sim boardconsole k5console converter packaging tests bench fuzz tools", fixed, " ")
    for (i = 1; i <= n; i++) ourTops[fixed[i]] = 1
    n = split(tops, found, "\n")
    for (i = 1; i <= n; i++) if (found[i] != "") ourTops[found[i]] = 1
}
{ exists[$0] = 1; list[++count] = $0 }
END {
    bad = 0; includes = 0
    for (f = 1; f <= count; f++) {
        file = list[f]
        from = layer(file)
        if (from == "") {
            printf "%s: belongs to no layer: give its folder one in tools/check-layers.sh and ARCHITECTURE.md\n", file
            bad++
            continue
        }
        dir = file
        if (!sub(/\/[^\/]*$/, "", dir)) dir = ""
        lineNo = 0
        while ((getline text < file) > 0) {
            lineNo++
            if (text !~ /^[ \t]*#[ \t]*include[ \t]*[<"]/) continue
            includes++
            spelled = text
            sub(/^[ \t]*#[ \t]*include[ \t]*/, "", spelled)
            quoted = substr(spelled, 1, 1) == "\""
            name = substr(spelled, 2)
            if (quoted) sub(/".*/, "", name)
            else sub(/>.*/, "", name)
            spelled = (quoted ? "\"" name "\"" : "<" name ">")
            target = normalize(name)
            if (quoted) {
                local = normalize((dir == "" ? "" : dir "/") name)
                if ((local in exists) || name ~ /^\.\.?\//) target = local
            }
            if (ours(target)) {
                to = layer(target)
                if (allowed(from, to, file)) continue
                why = rule(from, to)
            } else if (name ~ /^Q[A-Za-z]/ || name ~ /^q[a-z0-9_]*\.h$/) {
                if (from == "qt" || from == "tool" && file ~ /^packaging\// || isMain(file)) continue
                why = "only each program'"'"'s main.cpp, platform/qt and packaging/ (the icon tool) include Qt"
            } else {
                continue
            }
            printf "%s:%d: #include %s: %s\n", file, lineNo, spelled, why
            bad++
        }
        close(file)
    }
    if (bad > 0) {
        printf "check-layers: %d include(s) break the layer rule of ARCHITECTURE.md\n", bad
        exit 1
    }
    printf "check-layers: %d includes in %d files keep the layer rule\n", includes, count
}' <<<"$files"
