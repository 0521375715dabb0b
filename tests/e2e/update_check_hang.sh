#!/usr/bin/env bash
# The update check against a server that answers and then sends one byte
# every half second without end (it never trips the read time-out, and the
# 64 KiB cap is hours away):
#  - SIGTERM, SIGINT and SIGHUP while the check blocks end the program at
#    once, storing the place like "Выход";
#  - left alone, the check gives up at its overall limit (30 s after
#    connecting): the about box opens without an error box and "Velix.tmp" is
#    gone, as after any failed transfer.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_require python3
python3 "$(dirname "$0")/slow_http.py" "$work/port" "$work/requests" &
E2E_PIDS+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || e2e_fail "the test server did not start"
export VELIX_TEST_WEB_HOST="127.0.0.1:$(cat "$work/port")"
e2e_write_dict "$work/main.lofw" "one#один"

requests() { if [ -f "$work/requests" ]; then wc -l <"$work/requests"; else echo 0; fi; }
# Opens the about box from the tray menu and waits for its check's request,
# the n-th the server has seen. Under load the menu can miss the click: then
# nothing was opened (no request, so no box), and it is tried again.
open_about() {
  local n=$1 _ try
  for try in 1 2 3; do
    e2e_menu_pick 4
    for _ in $(seq 100); do [ "$(requests)" -ge "$n" ] && return 0; sleep 0.1; done
    echo "no request after menu pick $try"
    xdotool key Escape
  done
  e2e_screenshot "$work/no-request.png"
  e2e_fail "the update check sent no request"
}
now() { date +%s.%N; }

seen=0
for signal in TERM INT HUP; do
  printf '[Status]\r\nWordCount=7\r\n' >"$work/velix.ini"
  e2e_start_velix "$work"
  e2e_wait_tray_icon
  seen=$((seen + 1))
  open_about "$seen"
  # The body is trickling in; the program waits in the request.
  sleep 1
  printf '[Status]\r\nWordCount=9\r\n' >"$work/velix.ini"
  sent=$(now)
  kill -"$signal" "$VELIX_PID"
  e2e_wait_exit 10
  echo "SIG$signal: ended $(awk "BEGIN { print $(now) - $sent }") s after the signal"
  [ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC after SIG$signal"
  # The value read at start is written back over the 9 put there meanwhile.
  grep -q 'WordCount=7' "$work/velix.ini" ||
    { cat -A "$work/velix.ini"; e2e_fail "SIG$signal did not store the place"; }
done

printf '[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon
started=$(now)
open_about $((seen + 1))
e2e_wait_window 'О программе\.\.\.' 90
echo "about box after $(awk "BEGIN { print $(now) - $started }") s"
[ ! -e "$work/Velix.tmp" ] || e2e_fail "Velix.tmp was left behind"
[ -z "$(e2e_window_ids Velix)" ] || e2e_fail "an error box appeared"
xdotool windowfocus --sync "$WID" key Return
e2e_wait_no_window 'О программе\.\.\.' 10
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
