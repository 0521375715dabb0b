#!/usr/bin/env bash
# The editor closing while the user goes on with the tray menu, in orders a
# person can produce on a loaded machine:
# 1. A cell is being edited, the editor is closed and the tray menu opened
#    before the fade-out has run down: the program lives on, and "Выход"
#    stores the place in the dictionary.
# 2. "Настройки" picked while the editor fades out (a slow machine: Velix is
#    stopped and let run in turns): the newer dialog refuses the editor's
#    close, and the editor must not stay behind half-faded; once the settings
#    dialog has gone, the editor is either closed or whole and usable.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один" "two#два"
# No [Status] section: only a stored place can put WordCount into the file.
printf '[TextOut]\r\nFont=DejaVu Sans\r\nInterval=60\r\nDelay=5\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
editor_title='Мои словари'
settings_title='Velix 1\.7\.5 - Настройки'
alive() { kill -0 "$VELIX_PID" 2>/dev/null || e2e_fail "Velix ended ($*)"; }
open_editor() {
  e2e_open_dialog 1 "$editor_title"
  editor=$WID
  # The cell editor in row 1 (main.lofw's "one") has the focus and text
  # typed into it: the same word again, so that nothing is unsaved and no
  # question comes between the close and its fade-out.
  xdotool mousemove --window "$editor" 120 76 click 1
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 30 'one'
  sleep 0.2
}
exit_button() { xdotool mousemove --window "$editor" 166 34 click 1; }

# ---- 1: the tray menu opened while the fade-out runs --------------------------
for round in 1 2 3; do
  open_editor
  # Both clicks wait in the queue: Velix takes the Exit click, starts the
  # fade-out and opens the menu, and the fade-out ends under the open menu.
  kill -STOP "$VELIX_PID"
  exit_button
  xdotool mousemove "$TRAY_X" "$TRAY_Y" click 3
  kill -CONT "$VELIX_PID"
  sleep 1.5
  alive "round $round: the fade-out ended with the menu open"
  e2e_screenshot "$work/menu-after-close-$round.png"
  xdotool key Escape # the menu goes
  sleep 0.5
  alive "round $round: the menu closed"
  e2e_wait_no_window "$editor_title" 10
done
echo "survived the tray menu over a closing editor"

# ---- 2: the settings dialog opened while the editor fades out ---------------
# The settings dialog opens once first, so that its font list is at hand and
# it opens quickly the second time.
e2e_menu_pick 2
e2e_wait_window "$settings_title" 20
sleep 1
xdotool mousemove --window "$WID" 268 247 click 1 # "Отмена"
e2e_wait_no_window "$settings_title" 10

raced=0
for pause in 400 600 900; do
  open_editor
  # A slow machine: the fade-out's 25 steps take seconds.
  e2e_throttle "$pause" 2
  exit_button
  # While the editor is open its item is greyed out: the first enabled one
  # is "Настройки" (were the editor gone already, it would be "Мой словарь").
  e2e_menu_pick 1
  for i in $(seq 300); do
    [ -n "$(e2e_window_ids "$settings_title")" ] && break
    sleep 0.05
  done
  e2e_unthrottle
  if [ -z "$(e2e_window_ids "$settings_title")" ]; then
    echo "pause ${pause} ms: the editor closed before the menu opened; slower"
    e2e_wait_window "$editor_title" 20
    editor=$WID
    sleep 1
    exit_button
    e2e_wait_no_window "$editor_title" 10
    continue
  fi
  e2e_wait_window "$settings_title" 20
  settings=$WID
  sleep 1 # the editor's fade-out runs down meanwhile
  if [ -z "$(e2e_window_ids "$editor_title")" ]; then
    echo "pause ${pause} ms: the editor closed before the settings dialog opened; slower"
    xdotool mousemove --window "$settings" 268 247 click 1
    e2e_wait_no_window "$settings_title" 10
    continue
  fi
  raced=1
  e2e_screenshot "$work/editor-behind-settings.png"
  opacity=$(e2e_opacity "$editor")
  echo "pause ${pause} ms: editor opacity $opacity behind the settings dialog"
  [ "$opacity" = 4294967295 ] || e2e_fail "the editor stays open half-faded ($opacity)"
  xdotool mousemove --window "$settings" 268 247 click 1 # "Отмена"
  e2e_wait_no_window "$settings_title" 10
  sleep 0.5
  # The editor is whole and takes input: its Exit button closes it.
  if [ -n "$(e2e_window_ids "$editor_title")" ]; then
    opacity=$(e2e_opacity "$editor")
    [ "$opacity" = 4294967295 ] || e2e_fail "the editor is left half-faded ($opacity)"
    exit_button
    e2e_wait_no_window "$editor_title" 10
  fi
  break
done
[ "$raced" = 1 ] || e2e_fail "the settings dialog never opened during the editor's fade-out"

# "Мой словарь" is usable again: the editor opens and closes.
open_editor
exit_button
e2e_wait_no_window "$editor_title" 10

e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
grep -q $'^WordCount=' "$work/velix.ini" || { cat -A "$work/velix.ini"; e2e_fail "WordCount not stored"; }
echo "PASS"
