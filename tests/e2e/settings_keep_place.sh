#!/usr/bin/env bash
# The place reached in the dictionary survives the settings dialog: after one
# line has been shown, the dialog is cancelled, then saved unchanged, and the
# place written at the exit is the one after that line, not the one stored
# at the start.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один" "two#два" "three#три"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nPosition=5\r\nInterval=1\r\nDelay=2\r\n\r\n[Status]\r\nWordCount=2\r\n' \
  >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

# The first line (slot 2) after one period; the next one is slot 3.
e2e_wait_window En 80
e2e_wait_no_window En 10

title='Velix 1\.7\.5 - Настройки'
# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
e2e_menu_pick 2
e2e_wait_window "$title" 20
sleep 1
xdotool mousemove --window "$WID" 268 247 click 1 # "Отмена"
e2e_wait_no_window "$title" 10
e2e_menu_pick 2
e2e_wait_window "$title" 20
sleep 1
xdotool mousemove --window "$WID" 182 247 click 1 # "Сохранить"
e2e_wait_no_window "$title" 10
grep -q $'^WordCount=2\r$' "$work/velix.ini" || { cat -A "$work/velix.ini"; e2e_fail "the save changed the stored place"; }

e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
grep -q $'^WordCount=3\r$' "$work/velix.ini" ||
  { cat -A "$work/velix.ini"; e2e_fail "the place reached was lost with the settings dialog"; }
echo "PASS"
