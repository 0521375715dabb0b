#!/usr/bin/env bash
# Keyboard focus with no window manager, which gives it back to no one: when
# a dialog closes, the window that opened it has the focus again, so typing
# goes on there. The editor's open dialog closed with Escape, the colour
# chooser over the settings dialog (the tray menu usable meanwhile), the
# settings dialog over the editor; and a click on a dialog that a newer one
# blocks leaves the focus with the newer one, so the blocked dialog's
# shortcuts do nothing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nInterval=60\r\n\r\n[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

editor_title='Мои словари' open_title='Открыть словарь' settings_title='Velix 1\.7\.5 - Настройки'
focus() { xdotool getwindowfocus 2>/dev/null || echo none; }
# The window id of WID's top-level window holding the focus, or of WID itself.
focused_in() {
  local want=$1 f
  f=$(focus)
  [ "$f" = none ] && return 1
  [ "$((f))" -eq "$((want))" ] && return 0
  xwininfo -tree -id "$want" 2>/dev/null | grep -q "$(printf '0x%x' "$((f))")"
}
# Waits for a window titled NAME after KEYS were typed; fails with WHAT.
expect_window_after_keys() {
  local keys=$1 name=$2 what=$3 i
  xdotool key $keys
  for i in $(seq 50); do
    [ -n "$(e2e_window_ids "$name")" ] && return 0
    sleep 0.1
  done
  e2e_screenshot "$work/lost-focus.png"
  e2e_fail "$what (focus on $(focus))"
}

# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
e2e_open_dialog 1 "$editor_title"
editor=$WID
# The user clicks into the editor once; from here on nothing moves the focus
# but the program itself.
xdotool mousemove --window "$editor" 120 76 click 1
sleep 0.5
focused_in "$editor" || e2e_fail "the editor did not take the focus"

expect_window_after_keys ctrl+o "$open_title" "Ctrl+O opened nothing in the editor"
sleep 0.5
xdotool key Escape
e2e_wait_no_window "$open_title" 10
sleep 0.5
expect_window_after_keys ctrl+o "$open_title" "after the open dialog closed, Ctrl+O went nowhere"
sleep 0.5
xdotool key Escape
e2e_wait_no_window "$open_title" 10
sleep 0.5

# The settings dialog over the editor (its item is greyed out: 1 Настройки).
e2e_open_dialog 1 "$settings_title"
settings=$WID
focused_in "$settings" || xdotool mousemove --window "$settings" 60 247 click 1
sleep 0.3
before=$(e2e_viewable_velix_windows | sort)
# The text colour button (left 13, top 112 in the dialog).
xdotool mousemove --window "$settings" 38 122 click 1
chooser=
for i in $(seq 50); do
  chooser=$(comm -13 <(echo "$before") <(e2e_viewable_velix_windows | sort) | head -n 1)
  [ -n "$chooser" ] && break
  sleep 0.1
done
[ -n "$chooser" ] || e2e_fail "the colour chooser did not open"
sleep 1
e2e_screenshot "$work/colour-chooser.png"
# The tray menu stays usable over the chooser, as over every other dialog.
before=$(e2e_viewable_top_windows | sort)
xdotool mousemove "$TRAY_X" "$TRAY_Y" click 3
menu=
for i in $(seq 50); do
  menu=$(comm -13 <(echo "$before") <(e2e_viewable_top_windows | sort) | head -n 1)
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || e2e_fail "the tray menu did not open over the colour chooser"
sleep 0.3
xdotool key Escape
for i in $(seq 50); do xwininfo -id "$menu" 2>/dev/null | grep -q IsViewable || break; sleep 0.1; done
sleep 0.3
xdotool key Escape
for i in $(seq 50); do xwininfo -id "$chooser" 2>/dev/null | grep -q IsViewable || break; sleep 0.1; done
sleep 0.5
focused_in "$settings" || e2e_fail "after the colour chooser closed the settings dialog has no focus (focus on $(focus))"
# Escape now cancels the settings dialog; the editor has the focus again.
xdotool key Escape
e2e_wait_no_window "$settings_title" 10
sleep 0.5
focused_in "$editor" || e2e_fail "after the settings dialog closed the editor has no focus (focus on $(focus))"
expect_window_after_keys ctrl+o "$open_title" "after the settings dialog closed, Ctrl+O went nowhere"
sleep 0.5
xdotool key Escape
e2e_wait_no_window "$open_title" 10
sleep 0.5

# The settings over the editor once more; a click on the editor, which the
# settings dialog blocks, leaves it blocked: its Ctrl+O does nothing, and
# the focus stays with the settings dialog.
e2e_open_dialog 1 "$settings_title"
settings=$WID
xdotool mousemove --window "$editor" 20 200 click 1
sleep 1
xdotool key ctrl+o
sleep 1.5
[ -z "$(e2e_window_ids "$open_title")" ] || { e2e_screenshot "$work/blocked-shortcut.png"; e2e_fail "the blocked editor's Ctrl+O opened its open dialog"; }
focused_in "$settings" || e2e_fail "a click on the blocked editor took the focus from the settings dialog (focus on $(focus))"
xdotool key Escape
e2e_wait_no_window "$settings_title" 10

# With the editor open: 1 Настройки, 2 Онлайн помощь, 3 О программе ..., 4 Выход
e2e_menu_pick 4
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
