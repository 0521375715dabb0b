#!/usr/bin/env bash
# No line comes over a dialog that is still open: the editor is opened, the
# settings dialog over it and cancelled, and for more than a period (one
# minute) afterwards, with the editor still open, the word window stays
# hidden.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один" "two#два"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nInterval=1\r\nDelay=5\r\nPosition=5\r\n\r\n[Status]\r\nWordCount=2\r\n' \
  >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
e2e_open_dialog 1 'Мои словари'
editor=$WID
# With the editor open its item is greyed out: 1 Настройки ... 4 Выход.
settings_title='Velix 1\.7\.5 - Настройки'
e2e_open_dialog 1 "$settings_title"
settings=$WID
xdotool mousemove --window "$settings" 268 247 click 1 # "Отмена"
e2e_wait_no_window "$settings_title" 10
closed=$(date +%s)

# A full period and some: the editor is still open, so no line comes.
while [ $(( $(date +%s) - closed )) -lt 70 ]; do
  if [ -n "$(e2e_window_ids En)" ]; then
    e2e_screenshot "$work/word-over-editor.png"
    e2e_fail "a line was shown over the open editor $(( $(date +%s) - closed ))s after the settings closed"
  fi
  sleep 0.5
done
xwininfo -id "$editor" | grep -q IsViewable || e2e_fail "the editor went away"
e2e_screenshot "$work/editor-still-open.png"

e2e_menu_pick 4
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
