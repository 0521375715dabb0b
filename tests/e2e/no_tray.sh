#!/usr/bin/env bash
# Started where no tray exists, Velix says so once and keeps running (SIGTERM
# during that box ends it in order); when a tray host appears, the icon shows
# up in it. Started with no display at all,
# it prints one line and exits non-zero instead of aborting.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
rm -rf "$work"; mkdir -p "$work"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$velix" 2>&1) && rc=0 || rc=$?
echo "without a display: rc=$rc: $out"
[ "$rc" -ne 0 ] && [ "$rc" -lt 128 ] || e2e_fail "exit code $rc without a display"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || e2e_fail "expected one line without a display"

E2E_NO_TRAY=1 e2e_setup "$work"
trap e2e_teardown EXIT
e2e_install_velix "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один"

# SIGTERM while the box that says so is open ends the program like "Выход".
printf '[Status]\r\nWordCount=7\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_window Velix 20
printf '[Status]\r\nWordCount=9\r\n' >"$work/velix.ini"
kill -TERM "$VELIX_PID"
e2e_wait_exit 10
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC after SIGTERM during the box"
grep -q 'WordCount=7' "$work/velix.ini" ||
  { cat -A "$work/velix.ini"; e2e_fail "SIGTERM did not store the place"; }

printf '[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_window Velix 20
e2e_screenshot "$work/no-tray.png"
xdotool windowfocus --sync "$WID" key Return
e2e_wait_no_window Velix 10
kill -0 "$VELIX_PID" || e2e_fail "Velix ended without a tray"
e2e_start_tray
e2e_wait_tray_icon
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
