#!/usr/bin/env bash
# The StatusNotifier path: where a desktop hosts StatusNotifier items (KDE,
# Xfce, GNOME with the AppIndicator extension) Qt uses it instead of the
# XEmbed tray, and the menu travels over D-Bus. Here xfce4-panel with its
# notification-area plugin hosts the icon, on Xvfb with openbox, in a D-Bus
# session of the test's own: the item is registered with its tooltip, the
# panel shows its picture, the menu keeps its order and hides the hidden
# items, the item of an open dialog is greyed out, and picks made through the
# panel's menu reach Velix. Before the panel runs, the D-Bus session alone
# is no notification area: the message about it comes once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
velix=$1 work=$2
if [ -z "${VELIX_E2E_SESSION_BUS:-}" ]; then
  rm -rf "$work"; mkdir -p "$work/config/xfce4/xfconf/xfce-perchannel-xml"
  # One panel along the top holding only the notification area.
  cat >"$work/config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=683;y=14"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
  command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is not installed" >&2; exit 1; }
  # The bus starts the panel's settings daemon: it must see this folder.
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  exec env VELIX_E2E_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi

source "$here/lib.sh"
e2e_require openbox xfce4-panel gdbus
bus=$DBUS_SESSION_BUS_ADDRESS
E2E_NO_TRAY=1 e2e_setup "$work"
export DBUS_SESSION_BUS_ADDRESS=$bus
panel=
# The panel gets three seconds to end, then SIGKILL: the teardown waits for
# what it ends, and must not wait forever on a panel stuck in its shutdown.
stop_all() {
  if [ -n "$panel" ]; then
    kill "$panel" 2>/dev/null || true
    for i in $(seq 30); do kill -0 "$panel" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$panel" 2>/dev/null || true
    wait "$panel" 2>/dev/null || true
    panel=
  fi
  e2e_teardown
}
trap stop_all EXIT
e2e_install_velix "$velix" "$work"
e2e_write_dict "$work/main.lofw" "one#один" "two#два"
# A period longer than the test: no word shows, so WordCount stays as written
# however slow the machine is.
printf '[TextOut]\r\nInterval=60\r\nDelay=30\r\n\r\n[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"

# The window manager is up before Velix starts, as on a desktop: a window
# mapped while openbox is still taking over the screen can stay unmapped.
e2e_start_wm

# A desktop with a D-Bus session but nothing that hosts icons (GNOME without
# the AppIndicator extension): the message comes once, and Velix runs on.
e2e_start_velix "$work"
# The first start in a fresh D-Bus session can be slow on a loaded machine
# (Qt asks the bus for a notification host and the accessibility bus first).
e2e_wait_window Velix 60
xdotool windowactivate --sync "$WID" key Return 2>/dev/null || xdotool windowfocus --sync "$WID" key Return
e2e_wait_no_window Velix 10
sleep 2
[ -z "$(e2e_window_ids Velix)" ] || e2e_fail "the message came again"
kill -0 "$VELIX_PID" 2>/dev/null || e2e_fail "Velix ended without a notification area"
kill -TERM "$VELIX_PID"
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC without a notification area"

xfce4-panel --disable-wm-check >"$work/panel.log" 2>&1 &
panel=$!

names() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.ListNames
}
for i in $(seq 100); do names | grep -q org.kde.StatusNotifierWatcher && break; sleep 0.2; done
names | grep -q org.kde.StatusNotifierWatcher || e2e_fail "the panel registered no StatusNotifier watcher"

e2e_start_velix "$work"
item=
for i in $(seq 100); do
  item=$(gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
         --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
         RegisteredStatusNotifierItems 2>/dev/null | grep -o "'[^']*'" | head -n 1 | tr -d "'" || true)
  [ -n "$item" ] && break
  kill -0 "$VELIX_PID" 2>/dev/null || e2e_fail "Velix ended"
  sleep 0.1
done
[ -n "$item" ] || e2e_fail "Velix registered no StatusNotifier item"
service=${item%%/*} path=/${item#*/}
echo "item $service $path"
prop() {
  gdbus call --session --dest "$service" --object-path "$path" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
# No XEmbed icon: the panel draws the picture itself.
! e2e_find_tray_icon || e2e_fail "an XEmbed icon was embedded as well"
tooltip=$(prop ToolTip)
echo "ToolTip: ${tooltip:0:160}"
grep -qF "Velix ${VELIX_EXPECTED_VERSION:?} - Изучение иностранных слов" <<<"$tooltip" || e2e_fail "the tooltip is missing"
status=$(prop Status); echo "Status: $status"
grep -q "'Active'" <<<"$status" || e2e_fail "the item is not active"
pixmap=$(prop IconPixmap)
[ "${#pixmap}" -gt 1000 ] || e2e_fail "the item has no picture (${#pixmap} characters)"
menu=$(prop Menu | grep -o "'/[^']*'" | tr -d "'")
echo "menu object $menu"

# The menu as the panel reads it: one line per item with its properties.
layout() {
  gdbus call --session --dest "$service" --object-path "$menu" \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]' >"$work/layout.txt"
  grep -o "<([0-9]*, {[^}]*}" "$work/layout.txt" || true
}
# Shown items in order, each as label[:disabled]; separators as "-".
shown_items() {
  layout | awk '
    /'"'"'visible'"'"': <false>/ { next }
    /'"'"'type'"'"': <'"'"'separator'"'"'>/ { items = items sep "-"; sep = "|"; next }
    match($0, /'"'"'label'"'"': <'"'"'[^'"'"']*'"'"'>/) {
      label = substr($0, RSTART + 11, RLENGTH - 13)
      if ($0 ~ /'"'"'enabled'"'"': <false>/) label = label ":disabled"
      items = items sep label; sep = "|"
    }
    END { print items }'
}
want='Проверка|Статистика|-|Мой словарь|Настройки|-|Онлайн помощь|О программе ...|-|Выход'
got=$(shown_items); echo "menu: $got"
[ "$got" = "$want" ] || { cat "$work/layout.txt"; e2e_fail "menu over D-Bus: '$got', expected '$want'"; }
grep -q "'icon-data'" "$work/layout.txt" || e2e_fail "the menu items carry no pictures"

# The icon as the panel shows it: the panel's first (only) plugin, top left.
e2e_screenshot "$work/panel.png"
sleep 0.5
colours=$(convert "$work/panel.png" -crop 24x28+0+0 -unique-colors -format '%w' info:)
echo "colours in the icon's place: $colours"
[ "$colours" -gt 8 ] || e2e_fail "the panel shows no picture for the item"
TRAY_X=12 TRAY_Y=14

# A pick through the panel's menu: "О программе ..." (4th command) opens the box.
e2e_menu_pick 4
e2e_wait_window 'О программе\.\.\.' 30
about=$WID
got=$(shown_items); echo "menu with the about box open: $got"
[ "$got" = 'Проверка|Статистика|-|Мой словарь|Настройки|-|Онлайн помощь|О программе ...:disabled|-|Выход' ] ||
  e2e_fail "the about box's item is not greyed out over D-Bus: '$got'"
# The panel's menu as the user sees it, with the greyed item.
xdotool mousemove "$TRAY_X" "$TRAY_Y" click 3
sleep 1
e2e_screenshot "$work/menu-greyed.png"
xdotool key Escape
sleep 0.3
xdotool windowfocus --sync "$about" key Return
e2e_wait_no_window 'О программе\.\.\.' 10
sleep 0.5
got=$(shown_items)
[ "$got" = "$want" ] || e2e_fail "the item did not come back: '$got'"

# "Выход" is the fifth command.
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
grep -q $'^WordCount=2\r$' "$work/velix.ini" || { cat -A "$work/velix.ini"; e2e_fail "WordCount is not 2"; }
echo "PASS"
