#!/usr/bin/env bash
# "scripts/run" without a display says so before installing or building.
# scripts/run-virtual, which "scripts/run --virtual" ends in: Velix comes up
# with its demonstration dictionary, the screenshot shows the tray icon and a
# word, and the display, the tray host and Velix are gone after SIGHUP (the
# terminal closed), SIGTERM and SIGINT (Ctrl+C).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
velix=$1 work=$2
rm -rf "$work"; mkdir -p "$work"
e2e_require perl pgrep

run_once() {
  local signal=$1 dir="$work/$1" out="$work/$1.out" i pid kids display rc
  # A background job starts with SIGINT ignored; Ctrl+C reaches a foreground one.
  perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' bash "$here/../../scripts/run-virtual" "$velix" "$dir" \
    >"$out" 2>&1 &
  pid=$!
  for i in $(seq 300); do
    grep -q '^To stop it' "$out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$out"; e2e_fail "$signal: run-virtual ended early"; }
    sleep 0.1
  done
  grep -q '^To stop it' "$out" || { cat "$out"; e2e_fail "$signal: Velix did not come up"; }
  display=$(sed -n 's/.*virtual display \(:[0-9]*\).*/\1/p' "$out")
  if [ "$signal" = HUP ]; then
    for i in $(seq 900); do grep -q '^Screenshot:' "$out" && break; sleep 0.1; done
    grep -q '^Screenshot:' "$out" || { cat "$out"; e2e_fail "no screenshot"; }
    # A word on navy in the middle of the screen, the icon in the tray.
    local pixel
    pixel=$(convert "$dir/screen.png" -crop 1x1+683+384 -format '%[hex:p{0,0}]' info:)
    [ "${pixel:0:6}" = 000080 ] || e2e_fail "the screenshot shows no word (pixel $pixel)"
    [ -z "$(DISPLAY=$display e2e_window_ids Velix)" ] ||
      e2e_fail "an error box is on screen"
    DISPLAY=$display e2e_find_tray_icon || e2e_fail "the screenshot's display has no tray icon"
    cp "$dir/screen.png" "$work/screen.png"
  fi
  cat "$out"
  kids=$(pgrep -P "$pid" | tr '\n' ' ')
  echo "$signal: script $pid, its processes: $kids"
  [ "$(wc -w <<<"$kids")" -ge 3 ] || e2e_fail "$signal: expected Xvfb, the tray host and Velix"
  kill -s "$signal" "$pid"
  rc=0
  for i in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && e2e_fail "$signal: run-virtual did not end"
  wait "$pid" || rc=$?
  echo "$signal: exit code $rc"
  [ "$rc" -gt 128 ] || e2e_fail "$signal: exit code $rc"
  for i in $kids; do
    kill -0 "$i" 2>/dev/null && e2e_fail "$signal: process $i ($(ps -o comm= -p "$i")) was left running"
  done
  [ ! -e "/tmp/.X${display#:}-lock" ] || e2e_fail "$signal: the display $display is still there"
  # Velix ended in order and stored the place reached.
  grep -q $'^WordCount=[0-9]' "$dir/velix.ini" || e2e_fail "$signal: the place reached was not stored"
}

# Without a display "scripts/run" says so before installing or building
# anything: none of the tools it would use is called.
mkdir -p "$work/tools"
for tool in cmake ninja apt-get dpkg-query sudo; do
  printf '#!/bin/sh\ntouch "%s/called-%s"\n' "$work" "$tool" >"$work/tools/$tool"
  chmod +x "$work/tools/$tool"
done
rc=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/tools:$PATH" bash "$here/../../scripts/run" 2>&1) || rc=$?
echo "scripts/run without a display: rc=$rc"
echo "$out"
[ "$rc" -eq 2 ] || e2e_fail "scripts/run without a display: exit code $rc"
grep -q 'scripts/run --virtual' <<<"$out" || e2e_fail "scripts/run does not offer --virtual"
! ls "$work"/called-* 2>/dev/null || e2e_fail "scripts/run installed or built before looking for a display"

for signal in TERM INT HUP; do run_once "$signal"; done
echo "PASS"
