#!/usr/bin/env bash
# The dialogs under a real window manager (openbox): each is centred by its
# client area on the work area, and asks for the frame the form gives it:
# the settings dialog and the about box a close box only, the editor a
# minimize box besides; the fixed dialogs can be neither resized nor maximized.
# A click on a dialog blocked by a newer one never raises it over that one.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_start_wm
e2e_write_dict "$work/main.lofw" "one#один"
printf '[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

# What the window asks of the window manager (_MOTIF_WM_HINTS functions and
# decorations) and what the window manager offers (_NET_WM_ALLOWED_ACTIONS).
# LABEL WID MINIMIZE(0/1): the close box always, the minimize box exactly when
# wanted, the maximize box never. Openbox itself keeps a minimize action for
# every normal or dialog window whatever the hints say (only menus and tool
# bars lose it), and then draws a disabled maximize button between that and
# the close box, so for the minimize box only the hints are checked. Sets
# OFFERED to what openbox offers the window.
check_frame() {
  local label=$1 id=$2 minimize=$3 hints functions decorations offered
  hints=$(xprop -id "$id" _MOTIF_WM_HINTS | sed 's/.*= *//' | tr -d ' ')
  IFS=, read -r _ functions decorations _ <<<"$hints"
  offered=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS | sed 's/.*= *//' | tr ',' '\n' | tr -d ' ')
  OFFERED=$(sort <<<"$offered" | tr '\n' ' ')
  echo "$label: hints $hints; offered $(tr '\n' ' ' <<<"$offered")"
  (( functions & 0x20 )) || e2e_fail "the $label asks for no close box"
  (( (functions & 0x8) != 0 && (decorations & 0x20) != 0 )) && has_min=1 || has_min=0
  (( (functions & 0x8) == 0 && (decorations & 0x20) == 0 )) || [ "$has_min" = 1 ] ||
    e2e_fail "the $label asks for half a minimize box ($hints)"
  [ "$has_min" = "$minimize" ] || e2e_fail "the $label's minimize box: $has_min, wanted $minimize"
  (( (functions & 0x10) == 0 && (decorations & 0x40) == 0 )) ||
    e2e_fail "the $label asks for a maximize box ($hints)"
  grep -qx _NET_WM_ACTION_CLOSE <<<"$offered" || e2e_fail "the $label has no close box"
  # The editor's height can change, and openbox lets any window that can be
  # resized be maximized; the fixed dialogs can be neither.
  [ "$label" = editor ] && return 0
  ! grep -q '_NET_WM_ACTION_MAXIMIZE' <<<"$offered" || e2e_fail "the $label can be maximized"
  ! grep -qx _NET_WM_ACTION_RESIZE <<<"$offered" || e2e_fail "the $label can be resized"
}

# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
e2e_open_dialog 2 'Velix 1\.7\.5 - Настройки'
settings=$WID
e2e_screenshot "$work/settings-openbox.png"
e2e_check_dialog "$settings" 311 264 "settings dialog"
check_frame "settings dialog" "$settings" 0
settings_offered=$OFFERED
xdotool mousemove --window "$settings" 268 247 click 1 # "Отмена"
e2e_wait_no_window 'Velix 1\.7\.5 - Настройки' 10

e2e_menu_pick 4
e2e_wait_window 'О программе\.\.\.' 30
about=$WID
sleep 1
e2e_screenshot "$work/about-openbox.png"
e2e_check_dialog "$about" 301 157 "about box"
check_frame "about box" "$about" 0
# The about box gets the settings dialog's frame, whatever openbox adds.
[ "$OFFERED" = "$settings_offered" ] ||
  e2e_fail "the about box is offered '$OFFERED', the settings dialog '$settings_offered'"
xdotool windowfocus --sync "$about" key Return
e2e_wait_no_window 'О программе\.\.\.' 10

e2e_open_dialog 1 'Мои словари'
editor=$WID
e2e_screenshot "$work/editor-openbox.png"
e2e_check_dialog "$editor" 450 385 editor
check_frame editor "$editor" 1

# A newer dialog is never hidden by the older one that it blocks: with the
# settings dialog opened over the editor, a click on the editor (where the
# settings dialog does not cover it) leaves the settings dialog on top with
# the focus, and the editor's shortcuts do nothing meanwhile.
root_id=$(xwininfo -root | awk '/Window id:/ {print $4}')
# The child of the root window that holds WID (its frame).
top_level() {
  local id=$1 parent
  while parent=$(xwininfo -children -id "$id" | awk '/Parent window id:/ {print $4}') &&
        [ -n "$parent" ] && [ "$((parent))" -ne "$((root_id))" ]; do
    id=$parent
  done
  echo "$id"
}
# Place of a root child in the stacking order, top first (as xwininfo lists).
stack_index() {
  xwininfo -root -children | awk -v id="$(printf '0x%x' "$(($1))")" '$1 == id {print NR; exit}'
}
# With the editor open its item is greyed out: 1 Настройки ... 4 Выход.
e2e_open_dialog 1 'Velix 1\.7\.5 - Настройки'
settings=$WID
xdotool mousemove --window "$editor" 20 200 click 1
sleep 1
e2e_screenshot "$work/editor-clicked-under-settings.png"
above=$(stack_index "$(top_level "$settings")") below=$(stack_index "$(top_level "$editor")")
echo "stacking: settings $above, editor $below"
[ -n "$above" ] && [ -n "$below" ] && [ "$above" -lt "$below" ] ||
  e2e_fail "the blocked editor was raised over the settings dialog"
xdotool key ctrl+o
sleep 1.5
[ -z "$(e2e_window_ids 'Открыть словарь')" ] || e2e_fail "the blocked editor's Ctrl+O opened its open dialog"
xdotool mousemove --window "$settings" 268 247 click 1 # "Отмена"
e2e_wait_no_window 'Velix 1\.7\.5 - Настройки' 10

# With the editor open its item is greyed out: the fourth enabled is "Выход".
e2e_menu_pick 4
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
