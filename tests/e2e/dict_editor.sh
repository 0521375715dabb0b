#!/usr/bin/env bash
# The dictionary editor from the real tray menu: it opens centred at 450x385
# with a task-bar button of its own and fades in, showing the dictionary of
# the settings (main.lofw in the working folder) as its current file: a word
# and translation typed over its first entry go into main.lofw with Ctrl+S,
# the second entry kept. After "Создать", a word and its translation typed
# into the grid are saved through the save dialog (which adds the .lofw
# extension) into the test's folder, and the file holds exactly them. The
# Exit tool button closes the editor after its fade-out.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один" "two#два"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nInterval=60\r\nDelay=5\r\n\r\n[Status]\r\nWordCount=2\r\n' \
  >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
title='Мои словари'
e2e_open_dialog 1 "$title"
editor=$WID
e2e_check_dialog "$editor" 450 385 editor
# The width fixed at 450, the height at least 200.
grep -q 'program specified minimum size: 450 by 200' <<<"$DIALOG_PROPS" &&
  grep -q 'program specified maximum size: 450 by ' <<<"$DIALOG_PROPS" ||
  { echo "$DIALOG_PROPS"; e2e_fail "the editor's width is not fixed at 450"; }
e2e_screenshot "$work/editor-open.png"

# The grid holds main.lofw: the word and translation typed over "one" and
# "один" (each cell's text is selected as its editor opens, or by Ctrl+A)
# go into it with Ctrl+S, which asks for no name.
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool mousemove --window "$editor" 120 76 click 1
sleep 0.3
e2e_keymap Cyrillic_ya Cyrillic_be Cyrillic_el Cyrillic_o Cyrillic_ka
xdotool key ctrl+a
xdotool type --delay 40 'apple'
xdotool key Tab
xdotool type --delay 40 'яблоко'
sleep 0.3
e2e_screenshot "$work/editor-typed-over-main.png"
xdotool key ctrl+s
sleep 0.5
e2e_expect_dict "$work/main.lofw" $'Velix higher 1.6\n\n$\napple#яблоко\ntwo#два\n' \
  "Ctrl+S did not save the typed entry into the dictionary of the settings"
[ -z "$(e2e_window_ids 'Сохранить словарь')" ] || e2e_fail "Save asked for a name"

# "Создать": an empty grid and no current file (nothing unsaved: no
# question). Type the word in row 1, Tab to the translation, type it, then
# Ctrl+S: with no current file Save asks for a name.
xdotool key ctrl+n
sleep 0.3
xdotool mousemove --window "$editor" 120 76 click 1
sleep 0.3
xdotool type --delay 40 'apple'
xdotool key Tab
xdotool type --delay 40 'яблоко'
sleep 0.3
e2e_screenshot "$work/editor-typed.png"
xdotool key ctrl+s

e2e_wait_window 'Сохранить словарь' 20
save=$WID
sleep 0.5
xdotool windowfocus --sync "$save" 2>/dev/null || true
# The file name field has the focus; the extension comes from the dialog.
xdotool type --delay 20 "$work/saved"
sleep 0.3
e2e_screenshot "$work/save-dialog.png"
xdotool key Return
e2e_wait_no_window 'Сохранить словарь' 10

e2e_expect_dict "$work/saved.lofw" $'Velix higher 1.6\n\n$\napple#яблоко\n' \
  "the saved dictionary is not as typed"
sleep 0.3
e2e_screenshot "$work/editor-saved.png"
# Every line ends in LF CR, the last one included.
[ "$(tail -c 2 "$work/saved.lofw" | od -An -tx1 | tr -d ' \n')" = "6467" ] ||
  e2e_fail "the file does not end in an encoded LF CR"

# The Exit tool button (left 155, 23x22, in the tool bar right under the
# menu bar) closes the editor after its fade-out.
xdotool mousemove --window "$editor" 166 34 click 1
e2e_wait_no_window "$title" 10
echo "editor closed"

e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
