#!/usr/bin/env bash
# "bash scripts/run", the README's first command, on a display: after the
# build (here a build folder made of the tested binary, with cmake and the
# package tools stubbed out) Velix starts from a folder of its own with its
# settings and the starter dictionary, as a first start gets them: no message
# box, the icon in the tray, and a word of the starter dictionary within the
# first minute. A second run while it runs hands over and ends; the settings
# and the place reached stay for the next run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
velix=$1 work=$2
rm -rf "$work"; mkdir -p "$work"
e2e_setup "$work"
trap e2e_teardown EXIT

# What the build leaves: the program, the starter dictionary, the help page.
build="$work/build"
mkdir -p "$build/share/velix"
cp "$velix" "$build/Velix"
cp "$(dirname "$velix")/share/velix/main.lofw" "$build/share/velix/"
cp -r "$(dirname "$velix")/share/velix/help" "$build/share/velix/"
# Building and installing packages are not under test here: cmake records
# what it was asked to build, and every package counts as installed.
mkdir -p "$work/tools"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/cmake-calls"\n' "$work" >"$work/tools/cmake"
printf '#!/bin/sh\necho "install ok installed"\n' >"$work/tools/dpkg-query"
for tool in apt-get sudo; do
  printf '#!/bin/sh\ntouch "%s/called-%s"\n' "$work" "$tool" >"$work/tools/$tool"
done
chmod +x "$work/tools"/*
run() {
  (cd "$work" && exec env PATH="$work/tools:$PATH" VELIX_BUILD_DIR="$build" \
     bash "$here/../../scripts/run" >>"$work/run.out" 2>&1) &
  RUN_PID=$!
}

started=$(date +%s)
run
VELIX_PID=$RUN_PID # the script ends in Velix itself
e2e_wait_tray_icon
grep -q -- '--target Velix velix_starter_dict' "$work/cmake-calls" ||
  { cat "$work/cmake-calls"; e2e_fail "scripts/run did not build the starter dictionary"; }
! ls "$work"/called-* 2>/dev/null || e2e_fail "scripts/run installed packages that were there"
portable="$build/portable"
cmp "$portable/main.lofw" "$build/share/velix/main.lofw" || e2e_fail "no starter dictionary beside Velix"
# No message box while it settles, nor before the first word.
sleep 3
[ -z "$(e2e_window_ids Velix)" ] || { e2e_screenshot "$work/message.png"; e2e_fail "a message box came up"; }

# A second run while it runs: one program.
rc=0
env PATH="$work/tools:$PATH" VELIX_BUILD_DIR="$build" bash "$here/../../scripts/run" >>"$work/run.out" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || e2e_fail "the second run ended with exit code $rc"
kill -0 "$VELIX_PID" 2>/dev/null || e2e_fail "Velix ended"

e2e_wait_window En 80
echo "first word after $(( $(date +%s) - started ))s"
[ -z "$(e2e_window_ids Velix)" ] || { e2e_screenshot "$work/message.png"; e2e_fail "a message box came up"; }
sleep 0.5
e2e_geometry "$WID"
[ "$GW" -ge 60 ] || e2e_fail "the word window is only $GW pixels wide: no line in it"
e2e_screenshot "$work/first-word.png"
cat "$work/run.out"

kill -TERM "$VELIX_PID"
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
grep -q $'^WordCount=3\r$' "$portable/velix.ini" ||
  { cat -A "$portable/velix.ini"; e2e_fail "the place reached was not stored beside Velix"; }
grep -q $'^Interval=1\r$' "$portable/velix.ini" || e2e_fail "the settings are not those of a first start"
echo "PASS"
