#!/bin/bash
# Checks a build the way a user meets it installed: installs it into a temporary prefix
# and checks that tree, the same tree moved to another prefix, and the tree of the Debian
# package built from it (cpack -G DEB). A tree passes when
#   - no program or library names a folder outside the tree in its RUNPATH;
#   - each program, started from another directory through its link in bin/, stays up
#     (offscreen) and writes nothing into the installed tree;
#   - each console, driven by a program placed beside it (tests/install), finds its
#     definition files and saves a parameter set offline;
#   - another program compiles and links against libcorvane.so through its pkg-config file.
#
#   bash tools/install-check.sh [build folder]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
SOURCE=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
# The programs' own files go to the user's configuration folder: keep them in here.
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$work/elsewhere" "$work/saved" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
PROGRAMS="quorvel zandrel pellix"

fail() { echo "install check FAILED: $*" >&2; exit 1; }

check_runpath() {   # <tree>: every RUNPATH entry of every ELF file is relative to $ORIGIN
  local f entries entry
  while IFS= read -r f; do
    entries=$(readelf -d "$f" 2>/dev/null | sed -n 's/.*(R\(UN\)\?PATH).*\[\(.*\)\]/\2/p')
    for entry in ${entries//:/ }; do
      # shellcheck disable=SC2016   # the literal text $ORIGIN
      [[ $entry == '$ORIGIN'* ]] || fail "$f: RUNPATH entry '$entry'"
    done
    [ -z "$entries" ] || echo "  RUNPATH $entries: ${f#"$1"/}"
  done < <(find "$1" -type f \( -perm -u+x -o -name '*.so*' \) -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print)
}

check_programs_start() {   # <tree>: each program stays up for 4 s, started from elsewhere
  local tree=$1 p pids=() before after
  rm -rf "$XDG_CONFIG_HOME"
  before=$(cd "$tree" && find . | sort)
  for p in $PROGRAMS; do
    (cd "$work/elsewhere" && rc=0 && timeout -s TERM 4 "$tree/bin/$p" >"$work/$p.out" 2>&1 || rc=$?
     echo "$rc" >"$work/$p.rc") &
    pids+=($!)
  done
  wait "${pids[@]}"
  for p in $PROGRAMS; do
    [ "$(cat "$work/$p.rc")" = 124 ] || { cat "$work/$p.out" >&2; fail "$tree/bin/$p ended by itself ($(cat "$work/$p.rc"))"; }
  done
  echo "  started and stayed up: $PROGRAMS"
  after=$(cd "$tree" && find . | sort)
  [ "$before" = "$after" ] || fail "the programs wrote into $tree: $(diff <(echo "$before") <(echo "$after") || true)"
  # The converter manager keeps its settings folder in the user's configuration folder.
  [ -d "$XDG_CONFIG_HOME/pellix" ] || fail "pellix did not take $XDG_CONFIG_HOME/pellix as its folder"
}

check_consoles_save() {   # <program folder>: each console finds its definition files
  local folder=$1 console out
  for console in quorvel zandrel; do
    # Through a link in another folder, as the programs are started from bin/.
    ln -sf "$folder/${console}_install_check" "$work/elsewhere/$console-check"
    out=$(cd "$work/elsewhere" && "./$console-check" "$work/saved/$console.cnf") ||
      { echo "$out" >&2; fail "$console: the offline save found no definition file"; }
    echo "  ${out//$'\n'/$'\n'  }"
    echo "$out" | grep -q "^definition file: $folder/deffiles/" || fail "$console: definition file not beside the program"
    echo "$out" | grep -q "^log folder: $XDG_CONFIG_HOME/${console}_install_check/$" || fail "$console: logs not in the user's folder"
    rm -f "$work/saved/$console.cnf"
  done
}

check_library_links() {   # <tree>
  local tree=$1 pc
  pc=$(dirname "$(find "$tree" -name corvane.pc | head -1)")
  # shellcheck disable=SC2046
  g++ -std=c++20 -Wall -Wextra -Werror "$SOURCE/tests/install/link_check.cpp" -o "$work/link_check" \
    $(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs corvane) -Wl,-rpath,"$(PKG_CONFIG_PATH=$pc pkg-config --variable=libdir corvane)"
  echo "  linked against libcorvane.so: $("$work/link_check")"
}

check_tree() {   # <tree> <with drivers: yes/no>
  local tree=$1 folder
  echo "install check: $tree"
  folder=$(dirname "$(readlink -f "$tree/bin/quorvel")")
  [ -f "$folder/INSTALLED" ] || fail "no INSTALLED marker in $folder"
  for f in j7_0parameters.def j7_1parameters.def k5_0parameters.def; do
    [ -f "$folder/deffiles/$f" ] || fail "missing $folder/deffiles/$f"
  done
  check_runpath "$tree"
  check_programs_start "$tree"
  if [ "$2" = yes ]; then check_consoles_save "$folder"; fi
  check_library_links "$tree"
}

cmake --install "$BUILD" --prefix "$work/prefix" >/dev/null
cmake --install "$BUILD" --prefix "$work/prefix" --component install_check >/dev/null
check_tree "$work/prefix" yes
mv "$work/prefix" "$work/moved"
check_tree "$work/moved" yes

# The Debian package: its contents, its dependencies, and its tree unpacked elsewhere.
rm -f "$BUILD"/ventconsoles_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD"/ventconsoles_*.deb)
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends | sed 's/^/  /'
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')
for f in usr/bin/quorvel usr/bin/zandrel usr/bin/pellix \
         usr/lib/ventconsoles/quorvel usr/lib/ventconsoles/zandrel usr/lib/ventconsoles/pellix usr/lib/ventconsoles/INSTALLED \
         usr/lib/ventconsoles/deffiles/j7_0parameters.def usr/lib/ventconsoles/deffiles/j7_1parameters.def \
         usr/lib/ventconsoles/deffiles/k5_0parameters.def \
         usr/lib/libcorvane.so usr/lib/libcorvane.so.1 usr/lib/libcorvane.so.1.0 usr/lib/pkgconfig/corvane.pc \
         usr/include/corvane/comm/TCPModbusClient.h usr/include/corvane/comm/serial/SerialModbusClient.h \
         usr/share/applications/quorvel.desktop usr/share/applications/zandrel.desktop usr/share/applications/pellix.desktop; do
  grep -qx "$f" <<<"$contents" || fail "the package lacks $f"
done
! grep -q install_check <<<"$contents" || fail "the package holds the install check's drivers"
dpkg-deb -c "$deb" | awk '{print "  " $1 " " $6 " " $7 " " $8}'
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
check_tree "$work/deb/usr" no
echo "install check passed"
