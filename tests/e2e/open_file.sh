#!/usr/bin/env bash
# "velix FILE", as a file manager runs it for a dictionary (Exec=velix %f):
# with no program running, the start opens the dictionary editor itself; with
# one running on the same settings, the start hands the file to it (a name
# relative to the folder it was typed in), ends with exit code 0, and the
# running program opens the editor; while the editor is open, a further file
# brings that editor to the front and opens there, rather than opening a
# second editor. The file given is the editor's current file: Ctrl+S writes
# it without asking for a name, and unsaved rows are kept as rows of it. A
# file that is not there is one line and exit code 1, and the running program
# is left alone.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
mkdir -p "$work/docs"
e2e_write_dict "$work/main.lofw" "one#один"
e2e_write_dict "$work/docs/words.lofw" "apple#яблоко" "book#книга"
# Started from another folder: the settings name the dictionary by its full
# path. A period longer than the test.
printf '[General]\r\nDic=%s\r\n\r\n[TextOut]\r\nInterval=60\r\n\r\n[Status]\r\nWordCount=2\r\n' \
  "$work/main.lofw" >"$work/velix.ini"
title='Мои словари'

# Starts "velix words.lofw" in docs/ without waiting; sets STARTED.
start_with_file() {
  (cd "$work/docs" && exec ../Velix "$@" >>"$work/velix.log" 2>&1) &
  STARTED=$!
}
wait_end() {
  local pid=$1 i
  for i in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || { RC=0; wait "$pid" || RC=$?; return 0; }
    sleep 0.1
  done
  kill "$pid"
  e2e_fail "the start with a file is still running"
}
close_editor() {
  # The Exit tool button, in the tool bar under the menu bar.
  xdotool mousemove --window "$1" 166 34 click 1
  e2e_wait_no_window "$title" 10
}

# No program running: the start opens the editor itself.
start_with_file words.lofw
VELIX_PID=$STARTED
e2e_wait_tray_icon
e2e_wait_window "$title" 30
sleep 1
e2e_screenshot "$work/first-start.png"
# The file is the current one: Ctrl+S writes it, no save dialog asks.
before=$(stat -c %Y.%y "$work/docs/words.lofw")
sleep 1
xdotool windowfocus --sync "$WID" key ctrl+s
for i in $(seq 50); do [ "$(stat -c %Y.%y "$work/docs/words.lofw")" != "$before" ] && break; sleep 0.1; done
[ "$(stat -c %Y.%y "$work/docs/words.lofw")" != "$before" ] ||
  e2e_fail "Ctrl+S did not write the file the program was started with"
[ -z "$(e2e_window_ids 'Сохранить словарь')" ] || e2e_fail "Ctrl+S asked for a name"
e2e_expect_dict "$work/docs/words.lofw" $'Velix higher 1.6\n\n$\napple#яблоко\nbook#книга\n' \
  "the file the program was started with did not open in the editor"
close_editor "$WID"

# Running: a second start hands the file over and ends.
start_with_file words.lofw
wait_end "$STARTED"
[ "$RC" -eq 0 ] || e2e_fail "the start that handed the file over ended with exit code $RC"
e2e_wait_window "$title" 20
editor=$WID
sleep 1
kill -0 "$VELIX_PID" 2>/dev/null || e2e_fail "the running program ended"
[ "$(e2e_tray_icon_count)" -eq 1 ] || e2e_fail "$(e2e_tray_icon_count) icons in the tray"

# The editor open: one more file brings it to the front, no second editor.
start_with_file "$work/main.lofw"
wait_end "$STARTED"
[ "$RC" -eq 0 ] || e2e_fail "the start with the editor open ended with exit code $RC"
sleep 1
[ "$(e2e_window_ids "$title" | wc -l)" -eq 1 ] || e2e_fail "a second editor opened"

# A file that is not there: said at once, the running program left alone.
rc=0
out=$(cd "$work/docs" && ../Velix missing.lofw 2>&1) || rc=$?
echo "missing file: exit $rc: $out"
[ "$rc" -eq 1 ] && [ "$(wc -l <<<"$out")" -eq 1 ] &&
  grep -qF "\"$work/docs/missing.lofw\": нет такого файла или папки" <<<"$out" ||
  e2e_fail "a missing file: exit code $rc, '$out'"
[ "$(e2e_window_ids "$title" | wc -l)" -eq 1 ] || e2e_fail "the missing file opened an editor"

# The open editor took main.lofw: a row typed over there and the program
# ended from the tray leave that row, kept as a row of main.lofw.
e2e_keymap Cyrillic_ya
xdotool windowfocus --sync "$editor" key --clearmodifiers Cyrillic_ya Return
sleep 1.5
# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
# ("Мой словарь" is greyed out while the editor is open)
e2e_menu_pick 4
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
kept=$(e2e_read_dict "$work/docs/velix-unsaved.lofw" 2>/dev/null) ||
  e2e_fail "no unsaved rows were kept in the working folder"
[ "$kept" = $'Velix higher 1.6\n'"$work/main.lofw"$'\n$\nя#один' ] ||
  { echo "$kept" | od -c | head >&2; e2e_fail "the open editor did not take main.lofw"; }
echo "PASS"
