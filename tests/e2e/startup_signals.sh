#!/usr/bin/env bash
# Start-up without a way forward:
#  - SIGTERM, SIGINT and SIGHUP while a start-up message box is open (here the
#    dictionary cannot be opened) end the program like "Выход": exit code 0
#    and the place stored;
#  - a display that cannot be reached (DISPLAY naming no server, xcb asked
#    for without DISPLAY, WAYLAND_DISPLAY naming a compositor that has gone,
#    with no DISPLAY to fall back on) ends it with exit code 1 and one line
#    that says so, instead of Qt's abort with a core dump.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"

for signal in TERM INT HUP; do
  printf '[General]\r\nDic=missing.lofw\r\n[Status]\r\nWordCount=7\r\n' >"$work/velix.ini"
  e2e_start_velix "$work"
  e2e_wait_window Velix 20
  printf '[General]\r\nDic=missing.lofw\r\n[Status]\r\nWordCount=9\r\n' >"$work/velix.ini"
  kill -"$signal" "$VELIX_PID"
  e2e_wait_exit 10
  [ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC after SIG$signal during a message box"
  grep -q 'WordCount=7' "$work/velix.ini" ||
    { cat -A "$work/velix.ini"; e2e_fail "SIG$signal did not store the place"; }
done

# A display number with no server behind it.
free=
for n in $(seq 4700 4799); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { free=$n; break; }
done
[ -n "$free" ] || e2e_fail "no free display number"
# A compositor's socket left behind when it ended: there, but nobody listens.
e2e_require python3
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$XDG_RUNTIME_DIR/wayland-gone"
ulimit -c 0
while IFS='|' read -r label unset_display platform display wayland; do
  env_args=()
  [ "$unset_display" = yes ] && env_args+=(-u DISPLAY)
  [ -n "$display" ] && env_args+=(DISPLAY="$display")
  [ -n "$wayland" ] && env_args+=(WAYLAND_DISPLAY="$wayland")
  env_args+=(QT_QPA_PLATFORM="$platform")
  rc=0
  out=$(cd "$work" && env "${env_args[@]}" ./Velix 2>&1) || rc=$?
  echo "$label: exit $rc: $out"
  [ "$rc" -eq 1 ] || e2e_fail "$label: exit code $rc, not 1"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || e2e_fail "$label: not one line"
  grep -q '^Velix: ' <<<"$out" || e2e_fail "$label: not our own line"
  [ -z "$wayland" ] || grep -qF "Wayland-дисплеем \"$wayland\"" <<<"$out" ||
    e2e_fail "$label: the line does not name the Wayland display"
done <<LIST
no server on the display|no|xcb|:$free|
no server, platform left to Qt|no||:$free|
xcb without DISPLAY|yes|xcb||
compositor gone, no DISPLAY|yes|||wayland-gone
no compositor socket, no DISPLAY|yes|||wayland-none
wayland asked for, compositor gone|yes|wayland||wayland-gone
LIST
echo "PASS"
