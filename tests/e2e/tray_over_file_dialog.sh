#!/usr/bin/env bash
# The tray menu stays usable while the editor's open dialog or one of its
# message boxes is up, as it is over the editor itself: the settings dialog
# opens on top of the open dialog and, once it has closed, the open dialog
# still takes its answer; "Выход" over a message box ends the program and
# stores the place reached. With E2E_WM=openbox under a window manager.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
[ "${E2E_WM:-}" = openbox ] && e2e_start_wm
e2e_write_dict "$work/main.lofw" "one#один"
e2e_write_dict "$work/other.lofw" "two#два"
# Reading a pipe gives "Ошибка открытия файла." at once.
mkfifo "$work/pipe.lofw"
printf '[TextOut]\r\nInterval=60\r\n\r\n[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

editor_title='Мои словари' open_title='Открыть словарь' settings_title='Velix 1\.7\.5 - Настройки'
e2e_open_dialog 1 "$editor_title"
editor=$WID

# With the editor open its item is greyed out: 1 Настройки, 2 Онлайн помощь,
# 3 О программе ..., 4 Выход.
open_dialog() {
  xdotool windowfocus --sync "$editor" 2>/dev/null || true
  xdotool key ctrl+o
  e2e_wait_window "$open_title" 20
  open=$WID
  sleep 0.5
}

open_dialog
e2e_open_dialog 1 "$settings_title"
settings=$WID
e2e_screenshot "$work/settings-over-open-dialog.png"
xwininfo -id "$open" | grep -q IsViewable || e2e_fail "the open dialog went away"
xdotool mousemove --window "$settings" 268 247 click 1 # "Отмена"
e2e_wait_no_window "$settings_title" 10

xdotool windowfocus --sync "$open" 2>/dev/null || true
xdotool type --delay 20 "$work/other.lofw"
sleep 0.3
xdotool key Return
e2e_wait_no_window "$open_title" 10
sleep 0.5

open_dialog
xdotool windowfocus --sync "$open" 2>/dev/null || true
xdotool type --delay 20 "$work/pipe.lofw"
sleep 0.3
xdotool key Return
e2e_wait_window Velix 20
sleep 0.5
e2e_screenshot "$work/message-box.png"
e2e_menu_pick 4
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
grep -q $'^WordCount=2\r$' "$work/velix.ini" || { cat -A "$work/velix.ini"; e2e_fail "WordCount not stored"; }
echo "PASS"
