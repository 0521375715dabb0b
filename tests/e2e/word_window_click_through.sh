#!/usr/bin/env bash
# The word window lets every click through to what is under it: shown at the
# top right (position 3) over the tray icon, a right click on the icon still
# opens the tray menu, whose "Выход" then ends the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "hello#привет" "cat#кошка"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nSize=20\r\nColor=clYellow\r\nBgColor=clNavy\r\nPosition=3\r\nInterval=1\r\nDelay=40\r\n\r\n[Status]\r\nWordCount=2\r\n' \
  >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon
echo "icon at $TRAY_X,$TRAY_Y"

e2e_wait_window En 80
word=$WID
sleep 0.5
e2e_geometry "$word"
echo "word window ${GW}x${GH}+${GX}+${GY}"
[ "$TRAY_X" -ge "$GX" ] && [ "$TRAY_X" -lt $((GX + GW)) ] && [ "$TRAY_Y" -ge "$GY" ] && [ "$TRAY_Y" -lt $((GY + GH)) ] ||
  e2e_fail "the word window does not lie over the tray icon"
# What the user sees there is the line (navy), not the icon.
e2e_screenshot "$work/word-over-icon.png"
pixel=$(convert "$work/word-over-icon.png" -crop "1x1+$TRAY_X+$TRAY_Y" -format '%[hex:p{0,0}]' info:)
[ "${pixel:0:6}" = 000080 ] || e2e_fail "the screen shows $pixel at the icon, not the line over it"

# A real right click on the icon's place: the tray menu opens.
before=$(e2e_viewable_top_windows | sort)
xdotool mousemove "$TRAY_X" "$TRAY_Y" click 3
menu=
for i in $(seq 50); do
  menu=$(comm -13 <(echo "$before") <(e2e_viewable_top_windows | sort) | head -n 1)
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || { e2e_screenshot "$work/no-menu.png"; e2e_fail "the click on the icon under the line opened no menu"; }
sleep 0.3
e2e_screenshot "$work/menu-over-word.png"
[ -n "$(e2e_window_ids En)" ] || e2e_fail "the line went away with the click"
# 1 Проверка, 2 Статистика, 3 Мой словарь, 4 Настройки, 5 Онлайн помощь,
# 6 О программе ..., 7 Выход
for i in 1 2 3 4 5 6 7; do xdotool key Down; done
xdotool key Return
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
