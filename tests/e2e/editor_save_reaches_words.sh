#!/usr/bin/env bash
# A dictionary saved in the editor is what the word window shows next: the
# word window's dictionary (named through a link) is opened in the editor,
# its first word is made much longer, saved with Ctrl+S and the editor is
# closed; the next line, one period later, is the new one.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
mkdir -p "$work/words"
e2e_write_dict "$work/words/english.lofw" "one#один" "two#два"
ln -s words/english.lofw "$work/main.lofw"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nSize=20\r\nPosition=5\r\nInterval=1\r\nDelay=20\r\n\r\n[Status]\r\nWordCount=2\r\n' \
  >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

editor_title='Мои словари'
# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
e2e_open_dialog 1 "$editor_title"
editor=$WID
e2e_editor_open_file "$editor" "$work/words/english.lofw"
sleep 0.5

# The first row's word made longer (a click opens the cell's editor).
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool mousemove --window "$editor" 120 76 click 1
sleep 0.3
xdotool key End
xdotool type --delay 20 'muchlongerwordthanbefore'
xdotool key Tab
sleep 0.3
e2e_screenshot "$work/editor-edited.png"
xdotool key ctrl+s
for i in $(seq 50); do
  e2e_read_dict "$work/words/english.lofw" | grep -q '^onemuchlongerwordthanbefore#один$' && break
  sleep 0.1
done
e2e_read_dict "$work/words/english.lofw" | grep -q '^onemuchlongerwordthanbefore#один$' ||
  { e2e_read_dict "$work/words/english.lofw" >&2; e2e_fail "the editor did not save the new word"; }
[ -L "$work/main.lofw" ] || e2e_fail "the link was replaced"

# The Exit tool button closes the editor; a period later the new line comes.
xdotool mousemove --window "$editor" 166 34 click 1
e2e_wait_no_window "$editor_title" 10
e2e_wait_window En 80
sleep 0.5
e2e_geometry "$WID"
e2e_screenshot "$work/word-window.png"
echo "word window ${GW}x${GH}+${GX}+${GY}"
# " onemuchlongerwordthanbefore - один " at 20 points is well over 350
# pixels wide; the old " one - один " is under 200.
[ "$GW" -ge 350 ] || e2e_fail "the word window shows the old line (${GW} pixels wide)"

e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
grep -q $'^WordCount=3\r$' "$work/velix.ini" || { cat -A "$work/velix.ini"; e2e_fail "WordCount is not 3"; }
echo "PASS"
