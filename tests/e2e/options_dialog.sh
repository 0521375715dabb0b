#!/usr/bin/env bash
# The settings dialog from the real tray menu: it opens centred with the
# stored values, another position is chosen with the mouse, "Сохранить"
# writes the file (existing keys in place, missing ones appended) and closes
# the dialog, and the next showing of the word window sits at the new place.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один" "two#два"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nPosition=3\r\nInterval=1\r\nDelay=20\r\n\r\n[Status]\r\nWordCount=2\r\n' \
  >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
title='Velix 1\.7\.5 - Настройки'
e2e_open_dialog 2 "$title"
dialog=$WID
e2e_check_dialog "$dialog" 311 264 "settings dialog"
grep -q 'program specified minimum size: 311 by 264' <<<"$DIALOG_PROPS" &&
  grep -q 'program specified maximum size: 311 by 264' <<<"$DIALOG_PROPS" ||
  { echo "$DIALOG_PROPS"; e2e_fail "the dialog's size is not fixed"; }
e2e_screenshot "$work/options-dialog.png"

# The stored position 3 is selected: the top-right button is filled. Choose
# the bottom-left one (p7) by clicking its indicator.
click() { xdotool mousemove --window "$dialog" "$1" "$2" click 1; sleep 0.3; }
click 241 112
e2e_screenshot "$work/options-position-7.png"
# "Сохранить"
click 182 247
e2e_wait_no_window "$title" 10

expected=$'[TextOut]\r\nFont=DejaVu Sans\r\nPosition=7\r\nInterval=1\r\nDelay=20\r\n'
expected+=$'BgColor=$00C08000\r\nColor=clWhite\r\nSize=18\r\nAlpha=100\r\nStyle=0\r\nBeep=0\r\nBlink=0\r\n'
expected+=$'\r\n[Status]\r\nWordCount=2\r\n\r\n[General]\r\nDic=main.lofw\r\n'
[ "$(cat "$work/velix.ini"; printf x)" = "${expected}x" ] ||
  { cat -A "$work/velix.ini"; e2e_fail "the saved settings file is not as expected"; }
closed=$(date +%s)

# The word window reads the file again; its next showing comes a full
# period after the dialog closed, at the bottom left of the screen.
e2e_wait_window En 80
echo "word window after $(( $(date +%s) - closed ))s"
sleep 0.5
e2e_geometry "$WID"; w=$GW h=$GH x=$GX y=$GY
echo "word window ${w}x${h}+${x}+${y}"
e2e_screenshot "$work/word-window.png"
[ "$x" -eq 0 ] || e2e_fail "left edge $x, expected 0"
[ "$y" -eq $((768 - h)) ] || e2e_fail "top edge $y, expected $((768 - h))"

e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
grep -q $'^Position=7\r$' "$work/velix.ini" || { cat -A "$work/velix.ini"; e2e_fail "Position lost"; }
echo "PASS"
