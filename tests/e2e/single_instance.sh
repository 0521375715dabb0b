#!/usr/bin/env bash
# One program per settings file, as with autostart on and a click on the menu
# entry: a second start with the same velix.ini hands its command line to the
# running program (which says where it is, in a balloon of its icon) and ends
# with exit code 0, leaving one icon in the tray; of two starts at the same
# moment exactly one runs; a program that was killed (its lock and socket left
# behind) blocks no new start; a copy in another folder (another velix.ini)
# runs beside it, as a separate program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один" "two#два"
# A period longer than the test: no word comes while it runs.
printf '[TextOut]\r\nInterval=60\r\n\r\n[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"

# Starts the program in folder DIR without waiting; sets STARTED to its
# process id.
start() {
  (cd "$1" && exec ./Velix >>"$1/velix.log" 2>&1) &
  STARTED=$!
}
# Waits up to SECONDS for process PID to end; sets RC.
wait_end() {
  local pid=$1 seconds=$2 i
  for i in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || { RC=0; wait "$pid" || RC=$?; return 0; }
    sleep 0.1
  done
  return 1
}
wait_icons() {
  local want=$1 i
  for i in $(seq 100); do
    [ "$(e2e_tray_icon_count)" -eq "$want" ] && return 0
    sleep 0.1
  done
  e2e_fail "$(e2e_tray_icon_count) icons in the tray, expected $want"
}

# A running program, and a second start with its settings.
e2e_start_velix "$work"
e2e_wait_tray_icon
start "$work"; second=$STARTED
wait_end "$second" 20 || { kill "$second"; e2e_fail "the second start is still running"; }
[ "$RC" -eq 0 ] || e2e_fail "the second start ended with exit code $RC"
kill -0 "$VELIX_PID" 2>/dev/null || e2e_fail "the running program ended"
# The running program took it and says where it is: its balloon beside the icon.
for i in $(seq 50); do [ -n "$(e2e_viewable_velix_windows)" ] && break; sleep 0.1; done
[ -n "$(e2e_viewable_velix_windows)" ] || e2e_fail "no balloon came from the running program"
e2e_screenshot "$work/balloon.png"
sleep 1
[ "$(e2e_tray_icon_count)" -eq 1 ] || e2e_fail "$(e2e_tray_icon_count) icons after the second start"
# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
grep -q $'^WordCount=2\r$' "$work/velix.ini" || { cat -A "$work/velix.ini"; e2e_fail "the place was not stored"; }
wait_icons 0

# Two starts at the same moment: one runs, the other hands over and ends.
start "$work"; a=$STARTED
start "$work"; b=$STARTED
ended=
for i in $(seq 200); do
  if ! kill -0 "$a" 2>/dev/null; then ended=$a running=$b; break; fi
  if ! kill -0 "$b" 2>/dev/null; then ended=$b running=$a; break; fi
  sleep 0.1
done
[ -n "$ended" ] || { kill "$a" "$b"; e2e_fail "both starts are running"; }
RC=0; wait "$ended" || RC=$?
[ "$RC" -eq 0 ] || { kill "$running"; e2e_fail "the start that handed over ended with exit code $RC"; }
VELIX_PID=$running
wait_icons 1
sleep 1
kill -0 "$running" 2>/dev/null || e2e_fail "neither start kept running"
[ "$(e2e_tray_icon_count)" -eq 1 ] || e2e_fail "$(e2e_tray_icon_count) icons after two starts at once"
echo "two starts at once: $running runs, $ended handed over"

# Killed: its lock and socket stay behind, and block nothing.
kill -KILL "$running"
wait "$running" 2>/dev/null || true
ls "$XDG_RUNTIME_DIR" | grep -q '^velix-.*\.socket$' || e2e_fail "no socket was left to test with"
wait_icons 0
e2e_start_velix "$work"
e2e_wait_tray_icon
wait_end "$VELIX_PID" 3 && e2e_fail "the start after a killed program ended (exit code $RC)"

# Another folder, another settings file: a program of its own beside it.
mkdir -p "$work/other"
cp "$work/Velix" "$work/main.lofw" "$work/velix.ini" "$work/other/"
start "$work/other"; other=$STARTED
wait_icons 2
sleep 1
kill -0 "$other" 2>/dev/null || e2e_fail "the program in another folder ended"
kill -TERM "$other" "$VELIX_PID"
wait_end "$other" 15 && wait_end "$VELIX_PID" 15 || e2e_fail "the programs did not end"
VELIX_PID=
echo "PASS"
