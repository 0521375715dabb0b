#!/usr/bin/env bash
# Importing a spreadsheet into the dictionary editor from the real tray menu:
# a CSV chosen in the real open dialog shows its import preview, whose Enter
# fills the grid (the header row guessed as such), the CSV does not become
# the current file, so Save asks for a name through the save dialog, which
# offers a dictionary of the same name beside the CSV; the .lofw written
# holds the CSV's rows and the CSV keeps its bytes.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nInterval=60\r\nDelay=5\r\n\r\n[Status]\r\nWordCount=1\r\n' \
  >"$work/velix.ini"
# A spreadsheet's export: a header row, a quoted comma and quotes, a quoted
# line break, a third column and a line without translation (skipped).
printf '%s\r\n' 'word,translation,note' '"apple, green",яблоко,fruit' \
  '"say ""hi""","сказать ""привет"""' '"two' 'lines",две строки' 'alone' >"$work/words.csv"
csv_sum=$(md5sum <"$work/words.csv")
e2e_start_velix "$work"
e2e_wait_tray_icon

title='Мои словари'
e2e_open_dialog 1 "$title"
editor=$WID
e2e_editor_open_file "$editor" "$work/words.csv"
e2e_wait_window 'Импорт: words.csv' 20
preview=$WID
sleep 0.5
e2e_screenshot "$work/import-preview.png"
xdotool windowfocus --sync "$preview" 2>/dev/null || true
xdotool key Return
e2e_wait_no_window 'Импорт: words.csv' 10
sleep 0.5
e2e_screenshot "$work/editor-imported.png"

# No current file: Save asks, and the dialog offers words.lofw beside the CSV.
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key ctrl+s
e2e_wait_window 'Сохранить словарь' 20
save=$WID
sleep 0.5
e2e_screenshot "$work/save-dialog.png"
xdotool windowfocus --sync "$save" 2>/dev/null || true
xdotool key Return
e2e_wait_no_window 'Сохранить словарь' 10

e2e_expect_dict "$work/words.lofw" \
  $'Velix higher 1.6\n\n$\napple, green#яблоко\nsay "hi"#сказать "привет"\ntwo lines#две строки\n' \
  "the saved dictionary does not hold the CSV's rows"
sleep 0.3
e2e_screenshot "$work/editor-saved.png"
[ "$(md5sum <"$work/words.csv")" = "$csv_sum" ] || e2e_fail "the CSV was changed"

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool mousemove --window "$editor" 166 34 click 1
e2e_wait_no_window "$title" 10
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
