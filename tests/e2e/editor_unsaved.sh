#!/usr/bin/env bash
# Nothing typed into the editor is lost, whichever way it ends, under openbox:
# 1. "Мой словарь" shows the dictionary of the settings (main.lofw) as the
#    current file. A word typed over one of its words, then Alt+F4 (openbox's
#    close): "Сохранить изменения в "main.lofw"?"; Escape ("Отмена") keeps
#    the editor, Enter ("Сохранить") writes main.lofw and closes it.
# 2. Typed again, the close box's "Не сохранять" closes and writes nothing.
# 3. Typed again, the tray's "Выход" ends the program at once: the rows are in
#    velix-unsaved.lofw in the working folder, and the next "Мой словарь"
#    offers them ("Восстановить несохранённые строки?"); taken back, Ctrl+S
#    writes them into main.lofw and the file goes.
# 4. The same after SIGTERM, and after kill -9 once the rows were kept (a
#    second after the typing, the editor still open); "Не восстанавливать"
#    drops the rows and the dictionary opens.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_start_wm
e2e_write_dict "$work/main.lofw" "one#один" "two#два"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nInterval=60\r\nDelay=5\r\n' >"$work/velix.ini"
editor_title='Мои словари'
recovery=$work/velix-unsaved.lofw

start() {
  e2e_start_velix "$work"
  e2e_wait_tray_icon
}
# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход;
# with the editor open its item is greyed out and "Выход" is the fourth.
open_editor() {
  e2e_open_dialog 1 "$editor_title"
  editor=$WID
}
# Types a word over the first row's word and moves on to its translation.
type_word() {
  xdotool windowfocus --sync "$editor" 2>/dev/null || true
  xdotool mousemove --window "$editor" 120 76 click 1
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 40 "$1"
  xdotool key Tab
  sleep 0.3
}
# The question box (titled "Velix"); sets BOX.
wait_box() {
  e2e_wait_window Velix 10
  BOX=$WID
  sleep 0.5
  xdotool windowfocus --sync "$BOX" 2>/dev/null || true
}
# Waits up to 5 s for FILE to decode to EXPECTED (a save or a kept row may
# still be on its way).
expect_file() {
  local file=$1 expected=$2 what=$3 i
  for i in $(seq 50); do
    [ -s "$file" ] && [ "$(e2e_read_dict "$file"; printf x)" = "${expected}x" ] && return 0
    sleep 0.1
  done
  [ -e "$file" ] && e2e_read_dict "$file" | od -c | head >&2
  e2e_fail "$what"
}
expect_main() {
  expect_file "$work/main.lofw" $'Velix higher 1.6\n\n$\n'"$1"$'#один\ntwo#два\n' "$2"
}
expect_recovery() {
  expect_file "$recovery" $'Velix higher 1.6\n'"$work/main.lofw"$'\n$\n'"$1"$'#один\ntwo#два\n' "$2"
}

# ---- 1: the dictionary of the settings, the question on Alt+F4 ----------------
start
open_editor
e2e_screenshot "$work/editor-opens-main.png"
type_word apple
xdotool key alt+F4
wait_box
e2e_screenshot "$work/save-changes-question.png"
xdotool key Escape # "Отмена"
e2e_wait_no_window Velix 10
sleep 0.5
[ -n "$(e2e_window_ids "$editor_title")" ] || e2e_fail "Отмена closed the editor"
expect_main one "Отмена wrote the dictionary"
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key alt+F4
wait_box
xdotool key Return # "Сохранить", the default
e2e_wait_no_window "$editor_title" 10
expect_main apple "Сохранить did not write the word into main.lofw"
echo "the question: Отмена kept the editor, Сохранить wrote main.lofw"

# ---- 2: "Не сохранять" --------------------------------------------------------
open_editor
type_word pear
xdotool key alt+F4
wait_box
xdotool key Tab space # "Не сохранять", next to the default
e2e_wait_no_window "$editor_title" 10
expect_main apple "Не сохранять wrote the dictionary"
[ ! -e "$recovery" ] || e2e_fail "Не сохранять left the rows in $recovery"
echo "Не сохранять closed the editor and wrote nothing"

# ---- 3: the tray's "Выход" ---------------------------------------------------
open_editor
type_word kiwi
e2e_menu_pick 4
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
expect_main apple "Выход wrote the dictionary"
expect_recovery kiwi "Выход did not keep the unsaved rows"
start
e2e_menu_pick 1
wait_box
e2e_screenshot "$work/recovery-question.png"
xdotool key Return # "Восстановить", the default
e2e_wait_window "$editor_title" 20
editor=$WID
sleep 1
e2e_screenshot "$work/editor-recovered.png"
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key ctrl+s
expect_main kiwi "the recovered rows did not go into main.lofw"
for i in $(seq 50); do [ -e "$recovery" ] || break; sleep 0.1; done
[ ! -e "$recovery" ] || e2e_fail "the saved rows are still in $recovery"
echo "Выход kept the rows; they came back and were saved"

# ---- 4: SIGTERM, then kill -9 ------------------------------------------------
type_word plum
kill -TERM "$VELIX_PID"
e2e_wait_exit 15
expect_recovery plum "SIGTERM did not keep the unsaved rows"
start
e2e_menu_pick 1
wait_box
xdotool key Return # "Восстановить"
e2e_wait_window "$editor_title" 20
editor=$WID
sleep 1
type_word fig
# Kept a second after the change, with the editor still open.
expect_recovery fig "the typed rows were not kept while the editor was open"
kill -KILL "$VELIX_PID"
wait "$VELIX_PID" 2>/dev/null || true
VELIX_PID=
expect_recovery fig "kill -9 lost the rows"
start
e2e_menu_pick 1
wait_box
xdotool key Tab space # "Не восстанавливать"
e2e_wait_window "$editor_title" 20
editor=$WID
sleep 1
[ ! -e "$recovery" ] || e2e_fail "Не восстанавливать left $recovery"
e2e_screenshot "$work/editor-not-recovered.png"
# The dictionary opened instead, unchanged: the Exit button closes without a
# question.
xdotool mousemove --window "$editor" 166 34 click 1
e2e_wait_no_window "$editor_title" 10
expect_main kiwi "the dictionary changed"
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
