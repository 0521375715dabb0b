#!/usr/bin/env bash
# The about box from the real tray menu: it opens (its update check against a
# host that never resolves fails silently meanwhile), its tray item is greyed out
# while it is open, OK fades it out and closes it, and the item comes back.
# A build that names no web site shows no address: no blue link in the box.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2 host=${VELIX_EXPECTED_WEB_HOST:?the web site host the binary was built with}
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один"
printf '[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
e2e_menu_pick 4
e2e_wait_window 'О программе\.\.\.' 30
about=$WID
sleep 1
e2e_screenshot "$work/about-box.png"
# Opened from the tray: its own task-bar button, centred, faded in.
e2e_check_dialog "$about" 301 157 "about box"
# The check runs on while the box is open; a name lookup that fails slowly
# ends within the connect time-out (5 s).
for _ in $(seq 100); do [ -e "$work/Velix.tmp" ] || break; sleep 0.1; done
[ ! -e "$work/Velix.tmp" ] || e2e_fail "Velix.tmp was left behind"
# The link label is the box's only blue text.
blue=$(convert "$work/about-box.png" -crop "${GW}x${GH}+${GX}+${GY}" +repage \
         -fx 'b > 0.6 && r < 0.35 && g < 0.35' -format '%[fx:round(mean * w * h)]' info:)
echo "blue pixels in the about box: $blue"
case "$host" in
  *.invalid | *.invalid:*) [ "$blue" -eq 0 ] || e2e_fail "the about box shows the address $host" ;;
  *) [ "$blue" -gt 20 ] || e2e_fail "the about box shows no address" ;;
esac
# No error box came with it: the only Velix window besides the icon is the box.
[ -z "$(e2e_window_ids Velix)" ] || e2e_fail "an error box appeared"

# OK is the default button: Return on the box presses it.
xdotool windowfocus --sync "$about" key Return
e2e_wait_no_window 'О программе\.\.\.' 10

# The item is enabled again: the fourth command opens the box once more
# (were it still greyed out, the fourth would be "Выход").
e2e_menu_pick 4
e2e_wait_window 'О программе\.\.\.' 30
about=$WID
# While it is open, its item is skipped: the fourth enabled item is "Выход".
e2e_menu_pick 4
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
