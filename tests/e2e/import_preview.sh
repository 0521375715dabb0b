#!/usr/bin/env bash
# The import preview from the real editor: "Открыть" on a list of words
# separated by blanks, which no separator guess splits, shows the preview
# with nothing to take; the separator changed by keyboard to "Пробел" splits
# it at once, Enter takes it, and the grid saved holds the rows as chosen.
# A second file's preview left with Escape changes nothing. Neither file
# changes. With E2E_WM=openbox under a window manager; the screenshots of
# the preview are kept with the test's artifacts.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
[ "${E2E_WM:-}" = openbox ] && e2e_start_wm
e2e_write_dict "$work/main.lofw" "one#один"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nInterval=60\r\nDelay=5\r\n\r\n[Status]\r\nWordCount=1\r\n' \
  >"$work/velix.ini"
printf '%s\n' 'cat кошка' 'dog собака' 'house дом' >"$work/words.txt"
# LibreOffice's comma file with a "; " in every line and a header row.
printf '%s\n' 'Слово,Перевод' 'кот,cat; tomcat' 'пёс,dog; hound' >"$work/sheet.csv"
sums=$(md5sum "$work/words.txt" "$work/sheet.csv")
e2e_start_velix "$work"
e2e_wait_tray_icon

title='Мои словари'
e2e_open_dialog 1 "$title"
editor=$WID

# Opens a file through "Открыть" and waits for its preview; sets PREVIEW.
open_with_preview() {
  e2e_editor_open_file "$editor" "$1"
  e2e_wait_window "Импорт: $(basename "$1")" 20
  PREVIEW=$WID
  sleep 0.5
  xdotool windowfocus --sync "$PREVIEW" 2>/dev/null || true
}

open_with_preview "$work/words.txt"
import -window "$PREVIEW" "$work/preview-guessed.png"
# Enter takes nothing while no line gives a row.
xdotool key Return
sleep 0.5
[ -n "$(e2e_window_ids 'Импорт: words.txt')" ] || e2e_fail "Enter took a preview without rows"
# The separator box has the focus: tab, ";", ",", "|", then "Пробел".
xdotool key Down Down Down Down
sleep 0.5
import -window "$PREVIEW" "$work/preview-space.png"
e2e_screenshot "$work/screen-preview.png"
xdotool key Return
e2e_wait_no_window 'Импорт: words.txt' 10
sleep 0.5
e2e_screenshot "$work/editor-imported.png"

# Escape on the next preview leaves the grid as it was.
open_with_preview "$work/sheet.csv"
import -window "$PREVIEW" "$work/preview-libreoffice.png"
xdotool key Escape
e2e_wait_no_window 'Импорт: sheet.csv' 10

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key ctrl+s
e2e_wait_window 'Сохранить словарь' 20
save=$WID
sleep 0.5
xdotool windowfocus --sync "$save" 2>/dev/null || true
xdotool key Return
e2e_wait_no_window 'Сохранить словарь' 10
e2e_expect_dict "$work/words.lofw" \
  $'Velix higher 1.6\n\n$\ncat#кошка\ndog#собака\nhouse#дом\n' \
  "the saved dictionary does not hold the rows split at the blanks"
[ "$(md5sum "$work/words.txt" "$work/sheet.csv")" = "$sums" ] || e2e_fail "an imported file was changed"

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool mousemove --window "$editor" 166 34 click 1
e2e_wait_no_window "$title" 10
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
