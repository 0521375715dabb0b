#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack, unpacked into a
# throw-away root with dpkg -x, and its velix started there by an unprivileged
# user with a home and XDG folders of its own. The package names its
# maintainer, has a machine-readable copyright file and a metainfo without a
# validator's remark, draws no hardening hint from lintian, and makes .lofw files a type that file managers open
# with velix. The program's folder is not writable, so it runs in installed
# mode. The first start has no settings
# file: it comes without any message box, with the tray icon, the settings
# file created in the XDG config folder with the defaults and the starter
# dictionary copied into the data folder, and shows the starter dictionary's
# first word about 10 seconds after it started. A later start with a short
# period shows the next word a period after it started, the place reached
# is stored in the XDG settings file, and a save from the settings dialog
# lands there too, never beside the binary; "Онлайн помощь" of a build
# without a web site opens the help page of the package.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2 cpack_config=$3 compiler=${4:-GNU}
version=${VELIX_EXPECTED_VERSION:?the version the binary was built as}
e2e_require cpack dpkg dpkg-deb setpriv gio update-mime-database update-desktop-database appstreamcli \
  /usr/bin/python3 lintian
rm -rf "$work"; mkdir -p "$work"
scratch=$(mktemp -d)
chmod 755 "$scratch"
cleanup() { e2e_teardown; rm -rf "$scratch"; }

cpack -G DEB --config "$cpack_config" -B "$scratch/pkg" >"$work/cpack.log" 2>&1 ||
  { tail -n 20 "$work/cpack.log"; echo "FAIL: cpack did not build the package" >&2; rm -rf "$scratch"; exit 1; }
deb=$(ls "$scratch"/pkg/velix_*.deb)
dpkg-deb -I "$deb" >"$work/package-info.txt"
grep -E '^ (Package|Version|Depends|Installed-Size):' "$work/package-info.txt"
grep -q '^ Depends: .*libqt6widgets6' "$work/package-info.txt" || { rm -rf "$scratch"; echo "FAIL: no library dependencies" >&2; exit 1; }
# The update check opens libcurl at run time; the package must still bring it.
grep -q '^ Depends: .*libcurl4' "$work/package-info.txt" || { rm -rf "$scratch"; echo "FAIL: libcurl4 is not a dependency" >&2; exit 1; }
# The binary built as Debian builds it: no hardening hint (PIE, stack
# protector, relro, bind now, the C library's checked functions). The checked
# calls Velix has are of glibc's printf family, which Clang 14 cannot check
# (it lacks __builtin_va_arg_pack); GCC, which a plain cmake picks, does.
lintian --tag-display-limit 0 -I "$deb" >"$work/lintian.txt" 2>&1 || true
hints=$(grep -o 'hardening-[a-z-]*' "$work/lintian.txt" | sort -u || true)
[ "$compiler" = GNU ] || hints=$(grep -vx 'hardening-no-fortify-functions' <<<"$hints" || true)
[ -z "$hints" ] || { cat "$work/lintian.txt"; rm -rf "$scratch"; echo "FAIL: hardening hints: $hints" >&2; exit 1; }
dpkg -x "$deb" "$scratch/root"
bin="$scratch/root/usr/bin/velix"
for f in usr/share/velix/main.lofw usr/share/applications/velix.desktop usr/share/man/man1/velix.1.gz \
         usr/share/icons/hicolor/scalable/apps/velix.svg usr/share/icons/hicolor/48x48/apps/velix.png \
         usr/share/doc/velix/copyright \
         usr/share/doc/velix/changelog.gz usr/share/mime/packages/velix.xml \
         usr/share/velix/help/index.html usr/share/velix/help/screenshot.png; do
  [ -f "$scratch/root/$f" ] || { rm -rf "$scratch"; echo "FAIL: the package has no $f" >&2; exit 1; }
done
# One metainfo, which appstreamcli accepts without a remark.
metainfo=$(ls "$scratch/root/usr/share/metainfo/"*.metainfo.xml)
[ "$(wc -l <<<"$metainfo")" -eq 1 ] || { rm -rf "$scratch"; echo "FAIL: metainfo files: $metainfo" >&2; exit 1; }
remarks=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1 | grep '^[EWIP]: ' || true)
[ -z "$remarks" ] || { echo "$remarks"; rm -rf "$scratch"; echo "FAIL: the metainfo has remarks" >&2; exit 1; }
# The maintainer named at configure time, in the package and its changelog;
# the copyright file in Debian's machine-readable form, read by the parser
# Debian's tools use.
maintainer=$(sed -n 's/^ Maintainer: //p' "$work/package-info.txt")
[ -n "$maintainer" ] &&
  zcat "$scratch/root/usr/share/doc/velix/changelog.gz" | grep -qF " -- $maintainer  " ||
  { rm -rf "$scratch"; echo "FAIL: the changelog is not signed by the maintainer '$maintainer'" >&2; exit 1; }
/usr/bin/python3 - "$scratch/root/usr/share/doc/velix/copyright" "$maintainer" <<'PY' ||
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    c = Copyright(f, strict=True)
assert c.header.upstream_name == "Velix", c.header.upstream_name
assert list(c.header.upstream_contact) == [sys.argv[2]], c.header.upstream_contact
files = c.find_files_paragraph("usr/bin/velix")
assert files is not None and files.license.synopsis == "Expat", files
body = [p for p in c.all_license_paragraphs() if p.license.synopsis == "Expat"][0].license.text
assert "Permission is hereby granted" in body and "\n\n" in body, body
PY
  { rm -rf "$scratch"; echo "FAIL: the copyright file is not in Debian's machine-readable form" >&2; exit 1; }

# The package, the manual page, the changelog and the metainfo's release carry
# the program's version; the manual page says it is UTF-8.
grep -qx " Version: $version" "$work/package-info.txt" &&
  zcat "$scratch/root/usr/share/man/man1/velix.1.gz" | head -n 1 | grep -qF 'coding: UTF-8' &&
  zcat "$scratch/root/usr/share/man/man1/velix.1.gz" | grep -m 1 '^\.TH' | grep -qF "\"Velix $version\"" &&
  zcat "$scratch/root/usr/share/doc/velix/changelog.gz" | head -n 1 | grep -qx "velix ($version) unstable; urgency=medium" &&
  grep -qF "<release version=\"$version\"" "$scratch/root/usr/share/metainfo/"*.metainfo.xml ||
  { rm -rf "$scratch"; echo "FAIL: the package does not carry version $version throughout" >&2; exit 1; }

# Dictionaries open from the file manager: what the dpkg triggers of
# shared-mime-info and desktop-file-utils build from the package's files,
# read through GIO as file managers read it.
update-mime-database "$scratch/root/usr/share/mime" >/dev/null 2>&1
update-desktop-database "$scratch/root/usr/share/applications"
e2e_write_dict "$scratch/words.lofw" "one#один"
gio_env=(env -i LANG=C.UTF-8 HOME="$scratch" XDG_DATA_HOME="$scratch/nothing" XDG_CONFIG_HOME="$scratch/nothing"
         XDG_DATA_DIRS="$scratch/root/usr/share:/usr/share" PATH="$scratch/root/usr/bin:/usr/bin:/bin")
type=$("${gio_env[@]}" gio info -a standard::content-type "$scratch/words.lofw")
mime=$("${gio_env[@]}" gio mime application/x-velix-dictionary)
echo "$type" | grep 'standard::'; echo "$mime" | head -n 1
grep -q 'content-type: application/x-velix-dictionary$' <<<"$type" &&
  grep -q '^Default application for .application/x-velix-dictionary.: velix.desktop$' <<<"$mime" ||
  { rm -rf "$scratch"; echo "FAIL: a .lofw file is not a Velix dictionary that velix opens" >&2; exit 1; }
grep -q '^Exec=velix %f$' "$scratch/root/usr/share/applications/velix.desktop" &&
  grep -qx ' *<comment>Velix dictionary</comment>' "$scratch/root/usr/share/mime/packages/velix.xml" &&
  grep -qx ' *<comment xml:lang="ru">Словарь Velix</comment>' "$scratch/root/usr/share/mime/packages/velix.xml" ||
  { rm -rf "$scratch"; echo "FAIL: the menu entry takes no file, or the type has no Russian name" >&2; exit 1; }

e2e_setup "$work"
trap cleanup EXIT
# The starter dictionary: the program's header, then 100 to 200 word#translation lines.
e2e_read_dict "$scratch/root/usr/share/velix/main.lofw" >"$work/starter.txt"
[ "$(head -n 1 "$work/starter.txt")" = "Velix higher 1.6" ] || e2e_fail "the starter dictionary has no header"
entries=$(tail -n +4 "$work/starter.txt" | grep -c '^[^#][^#]*#[^#][^#]*$')
[ "$entries" -ge 100 ] && [ "$entries" -le 200 ] && [ "$entries" -eq "$(tail -n +4 "$work/starter.txt" | wc -l)" ] ||
  e2e_fail "the starter dictionary holds $entries well-formed entries"
echo "starter dictionary: $entries entries"
user=nobody
home="$scratch/home"
mkdir -p "$home/runtime"
config="$home/.config" data="$home/.local/share"
chown -R "$user:" "$home"
chmod 700 "$home/runtime"

as_user() {
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- \
    env -i HOME="$home" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" \
    XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 PATH=/usr/bin:/bin "$@"
}
start_installed() {
  (cd "$home" && exec setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- \
    env -i HOME="$home" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" \
    XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 PATH="$home/bin:/usr/bin:/bin" \
    "$bin" >>"$work/velix.log" 2>&1) &
  VELIX_PID=$!
}
# Debian's minimal install has no xdg-open: a stub records the address.
mkdir -p "$home/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened-urls"\n' "$home" >"$home/bin/xdg-open"
chmod 755 "$home/bin/xdg-open"
chown -R "$user:" "$home/bin"
as_user test ! -w "$scratch/root/usr/bin" || e2e_fail "the user can write the program's folder"
[ "$(as_user "$bin" --version)" = "Velix $version" ] || e2e_fail "--version of the installed binary"

# First start: no settings file anywhere.
started=$(date +%s)
start_installed
e2e_wait_tray_icon
echo "installed binary: icon embedded at $TRAY_X,$TRAY_Y"
# The starter dictionary, copied into the data folder, owned by the user.
cmp "$data/velix/main.lofw" "$scratch/root/usr/share/velix/main.lofw" ||
  e2e_fail "the starter dictionary was not copied into the data folder"
[ "$(stat -c %U "$data/velix/main.lofw")" = "$user" ] || e2e_fail "the copied dictionary is not the user's"
# The settings file, as a save of the untouched settings dialog writes it.
defaults=$'[TextOut]\r\nFont=Tahoma\r\nBgColor=$00C08000\r\nColor=clWhite\r\nSize=18\r\nInterval=5\r\nDelay=15\r\nAlpha=100\r\nStyle=0\r\nPosition=3\r\nBeep=0\r\nBlink=0\r\n\r\n[General]\r\nDic=main.lofw\r\n'
[ "$(cat "$config/velix/velix.ini"; echo .)" = "$defaults." ] ||
  { cat -A "$config/velix/velix.ini"; e2e_fail "the first start did not create the settings file with the defaults"; }
[ "$(stat -c %U "$config/velix/velix.ini")" = "$user" ] || e2e_fail "the created settings file is not the user's"
[ "$(ls -A "$config/velix")" = velix.ini ] || { ls -A "$config/velix"; e2e_fail "files were left beside the settings file"; }
# No message box at all: no window of Velix comes up while it settles.
sleep 3
[ -z "$(e2e_viewable_velix_windows)" ] && [ -z "$(e2e_window_ids Velix)" ] ||
  { e2e_screenshot "$work/first-start.png"; e2e_fail "a window came up at the first start"; }
# The first word comes about 10 seconds after the very first start, not a
# period (5 minutes) later.
e2e_wait_window En 30
first=$(( $(date +%s) - started ))
echo "first start: word window after ${first}s"
[ "$first" -ge 8 ] && [ "$first" -le 20 ] || e2e_fail "the first word came after ${first}s, not after about 10"
sleep 0.5
e2e_screenshot "$work/first-word.png"
[ -z "$(e2e_window_ids Velix)" ] || e2e_fail "a message box came up with the first word"
# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
# One word shown: the next one is the starter dictionary's second (slot 3).
[ "$(cat "$config/velix/velix.ini"; echo .)" = "$defaults"$'\r\n[Status]\r\nWordCount=3\r\n.' ] ||
  { cat -A "$config/velix/velix.ini"; e2e_fail "the first exit did not store the place after the defaults"; }

# A later start with a short period and a long display time, edited by the
# user; the line shows at the bottom right, away from the tray icon.
as_user sed -i -e 's/^Font=.*/Font=DejaVu Sans\r/' -e 's/^Interval=.*/Interval=1\r/' \
  -e 's/^Delay=.*/Delay=20\r/' -e 's/^Position=.*/Position=9\r/' "$config/velix/velix.ini"
grep -q $'^Interval=1\r$' "$config/velix/velix.ini" || { cat -A "$config/velix/velix.ini"; e2e_fail "the settings were not edited"; }
# Let the old icon leave the tray before looking for the new one.
for i in $(seq 50); do e2e_find_tray_icon || break; sleep 0.1; done
started=$(date +%s)
start_installed
e2e_wait_tray_icon

# Not the first start: the next line after one period, and no message box
# before it.
e2e_wait_window En 80
shown=$(( $(date +%s) - started ))
echo "word window after ${shown}s"
[ "$shown" -ge 55 ] || e2e_fail "a later start showed its first line after ${shown}s, before the period"
[ -z "$(e2e_window_ids Velix)" ] || { e2e_screenshot "$work/message.png"; e2e_fail "a message box came up"; }
sleep 0.5
e2e_geometry "$WID"
echo "word window ${GW}x${GH}+${GX}+${GY}"
[ "$GW" -ge 60 ] || e2e_fail "the word window is only $GW pixels wide: no line in it"
e2e_screenshot "$work/installed-word.png"

e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
# Two lines shown in all: the next start begins with the starter dictionary's third entry.
grep -q $'^WordCount=4\r$' "$config/velix/velix.ini" ||
  { cat -A "$config/velix/velix.ini"; e2e_fail "the place reached was not stored in the XDG settings file"; }

# Third start: the dictionary stays, the settings dialog saves into the XDG folder.
echo "edited by the user" >>"$data/velix/main.lofw"
cp "$data/velix/main.lofw" "$scratch/dict-before"
# The save writes what the dialog read, so only a new file (a save replaces
# the file, it never writes into it) tells that it landed here.
inode_before=$(stat -c %i "$config/velix/velix.ini")
# Let the old icon leave the tray before looking for the new one.
for i in $(seq 50); do e2e_find_tray_icon || break; sleep 0.1; done
start_installed
e2e_wait_tray_icon
title='Velix 1\.7\.5 - Настройки'
e2e_open_dialog 2 "$title"
dialog=$WID
# "Сохранить"
xdotool mousemove --window "$dialog" 182 247 click 1
e2e_wait_no_window "$title" 10
grep -q $'^\\[General\\]\r$' "$config/velix/velix.ini" && grep -q $'^Dic=main.lofw\r$' "$config/velix/velix.ini" ||
  { cat -A "$config/velix/velix.ini"; e2e_fail "the dialog's save did not reach the XDG settings file"; }
[ "$(stat -c %i "$config/velix/velix.ini")" != "$inode_before" ] || e2e_fail "the dialog's save did not replace the XDG settings file"
grep -q $'^Interval=1\r$' "$config/velix/velix.ini" || { cat -A "$config/velix/velix.ini"; e2e_fail "the dialog did not save what it read"; }
[ "$(stat -c %U "$config/velix/velix.ini")" = "$user" ] || e2e_fail "the settings file is not the user's"
# "Онлайн помощь" in a build that names no web site: the page installed with
# the package.
if [ "${VELIX_EXPECTED_WEB_HOST%.invalid}" != "$VELIX_EXPECTED_WEB_HOST" ]; then
  e2e_menu_pick 3
  for i in $(seq 50); do [ -s "$home/opened-urls" ] && break; sleep 0.1; done
  grep -qxF "file://$scratch/root/usr/share/velix/help/index.html" "$home/opened-urls" ||
    { cat "$home/opened-urls" 2>/dev/null; e2e_fail "the installed help page was not opened"; }
fi
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
cmp "$data/velix/main.lofw" "$scratch/dict-before" || e2e_fail "the user's dictionary was replaced"
[ ! -e "$scratch/root/usr/bin/velix.ini" ] || e2e_fail "a settings file appeared beside the binary"
[ ! -e "$home/velix.ini" ] && [ ! -e "$home/main.lofw" ] || e2e_fail "files were left in the start folder"
cp "$config/velix/velix.ini" "$work/installed-velix.ini"
echo "PASS"
