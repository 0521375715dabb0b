#!/usr/bin/env bash
# The tray menu on a real X server while dialogs are open: help opens the
# help page (the one on the maker's site, or in a build that names no site the
# one beside the program), the about box greys out only its own item, the
# settings dialog still opens on top of it, and "Выход" ends the program with
# both open.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2 host=${VELIX_EXPECTED_WEB_HOST:?the web site host the binary was built with}
e2e_begin "$velix" "$work"
mkdir -p "$work/bin" "$work/share/velix"
# A portable folder with the help page as the build lays it out.
cp -r "$(dirname "$velix")/share/velix/help" "$work/share/velix/"

# Debian's minimal install has no xdg-open: a stub records the address.
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened-urls"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

e2e_write_dict "$work/main.lofw" "one#один"
printf '[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
e2e_menu_pick 3
for i in $(seq 50); do [ -s "$work/opened-urls" ] && break; sleep 0.1; done
case "$host" in
  *.invalid | *.invalid:*) want="file://$work/share/velix/help/index.html" ;;
  *) want="http://$host/velix17help.html" ;;
esac
grep -qxF "$want" "$work/opened-urls" ||
  { cat "$work/opened-urls" 2>/dev/null; e2e_fail "the help page was not opened (expected $want)"; }
[ "${want#file://}" = "$want" ] || grep -q '<h1>Velix' "${want#file://}" || e2e_fail "the help page is empty"

e2e_menu_pick 4
e2e_wait_window 'О программе\.\.\.' 30
about=$WID

# With the about box open its item is greyed out and skipped by the keys:
# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 Выход
e2e_menu_pick 2
e2e_wait_window 'Velix 1\.7\.5 - Настройки' 20
sleep 1
e2e_screenshot "$work/two-dialogs.png"
xwininfo -id "$about" | grep -q IsViewable || e2e_fail "the about box went away"

# Now only 1 Мой словарь, 2 Онлайн помощь, 3 Выход are enabled.
e2e_menu_pick 3
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
grep -q $'^WordCount=2\r$' "$work/velix.ini" || { cat -A "$work/velix.ini"; e2e_fail "WordCount not stored"; }
echo "PASS"
