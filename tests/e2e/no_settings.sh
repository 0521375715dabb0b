#!/usr/bin/env bash
# A start without velix.ini shows the three-line message; one exit leaves a
# settings file with the section Status only. SIGTERM and SIGINT end the
# program the same orderly way.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один"
e2e_start_velix "$work"
e2e_wait_window Velix 20
sleep 0.5
e2e_screenshot "$work/missing-settings.png"
# The message box is the only "Velix" window with a text of three lines:
# check its height, then answer it.
h=$(xwininfo -id "$WID" | awk '/Height:/ {print $2}')
[ "$h" -ge 80 ] || e2e_fail "the message box is only $h pixels high"
xdotool windowfocus --sync "$WID" key Return
e2e_wait_tray_icon
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
[ "$(cat "$work/velix.ini")" = $'[Status]\r\nWordCount=2\r' ] ||
  { cat -A "$work/velix.ini"; e2e_fail "unexpected settings file"; }

# SIGTERM and SIGINT store the place like "Выход" does.
for signal in TERM INT; do
  printf '[Status]\r\nWordCount=7\r\n' >"$work/velix.ini"
  e2e_start_velix "$work"
  e2e_wait_tray_icon
  printf '[Status]\r\nWordCount=9\r\n' >"$work/velix.ini"
  kill -"$signal" "$VELIX_PID"
  e2e_wait_exit 15
  [ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC after SIG$signal"
  # The value read at start (7) is written back over the 9 put there meanwhile.
  [ "$(cat "$work/velix.ini")" = $'[Status]\r\nWordCount=7\r' ] ||
    { cat -A "$work/velix.ini"; e2e_fail "SIG$signal did not store the place"; }
done
echo "PASS"
