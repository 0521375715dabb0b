#!/usr/bin/env bash
# KWordQuiz, KDE's flashcard program, opens the editor's KVTML export: the file
# the core's writer gives (awkward rows: Cyrillic, "&", "<>", quotes, «», an
# empty translation) opens as its main window with no error or message box,
# KWordQuiz saves it again on Ctrl+S, and the file it writes reads back to
# exactly the rows that were written.
#
#   kwordquiz_opens_export.sh <kvtml_probe> <artifact dir>
#
# KWordQuiz runs on its own Xvfb under openbox, in a session bus of its own
# (dbus-run-session), with HOME and the XDG folders in the artifact folder and
# English texts (LANG=C.UTF-8), in a session and process group of its own.
# Everything it leaves behind (KDE's helpers can outlive the bus) is found by
# that HOME and killed. Its start takes from one second to half a minute on a
# loaded machine.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
probe=${1:?usage: kwordquiz_opens_export.sh <kvtml_probe> <artifact dir>}
work=${2:?usage: kwordquiz_opens_export.sh <kvtml_probe> <artifact dir>}
rm -rf "$work"
mkdir -p "$work"

KQ_PID=
kq_home="$work/home"
# Every process started with our HOME: KWordQuiz, its bus, and whatever it
# started that left the process group.
kq_processes() {
  grep -lzxF "HOME=$kq_home" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}
kq_stop() {
  if [ -n "$KQ_PID" ]; then kill -KILL -- "-$KQ_PID" 2>/dev/null || true; fi
  local pid
  for pid in $(kq_processes); do kill -KILL "$pid" 2>/dev/null || true; done
  if [ -n "$KQ_PID" ]; then wait "$KQ_PID" 2>/dev/null || true; fi
  KQ_PID=
}
trap 'kq_stop; e2e_teardown' EXIT
kq_fail() {
  e2e_screenshot "$work/failure.png" || true
  [ -f "$work/kwordquiz.log" ] && { echo "--- kwordquiz.log" >&2; tail -n 30 "$work/kwordquiz.log" >&2; }
  kq_stop
  e2e_fail "$@"
}

E2E_NO_TRAY=1 e2e_setup "$work"
e2e_require kwordquiz dbus-run-session setsid openbox
e2e_start_wm

file="$work/words.kvtml"
"$probe" write "$file" || e2e_fail "the probe could not write $file"
cp "$file" "$work/written.kvtml"

# KWordQuiz's visible windows, one "id<TAB>type<TAB>title" a line.
kq_windows() {
  local id
  for id in $(xdotool search --onlyvisible --classname '^kwordquiz$' 2>/dev/null || true); do
    printf '%s\t%s\t%s\n' "$id" \
      "$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | sed -n 's/.*= *//p')" \
      "$(xdotool getwindowname "$id" 2>/dev/null || true)"
  done
}
# Fails when any window of KWordQuiz's besides its main one is showing: an
# error, a warning or a question about the file.
kq_no_dialog() {
  local others
  others=$(kq_windows | awk -F '\t' -v main="$1" '$1 != main')
  [ -z "$others" ] || kq_fail "KWordQuiz shows a window besides its main one ($2):
$others"
}

mkdir -p "$kq_home"
start=$SECONDS
env HOME="$kq_home" XDG_CONFIG_HOME="$kq_home/.config" XDG_DATA_HOME="$kq_home/.local/share" \
  XDG_CACHE_HOME="$kq_home/.cache" XDG_STATE_HOME="$kq_home/.local/state" \
  LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE= \
  setsid dbus-run-session -- kwordquiz "$file" >"$work/kwordquiz.log" 2>&1 &
KQ_PID=$!

# The main window, titled after the file. A dialog showing first (the error
# box of a file it cannot read comes without the main window) is a failure at
# once.
main=
for _ in $(seq 900); do
  windows=$(kq_windows)
  main=$(awk -F '\t' '$2 ~ /NORMAL/ && $2 !~ /DIALOG/ && $3 ~ /^words\.kvtml .*KWordQuiz$/ {print $1}' \
    <<<"$windows" | head -n 1)
  [ -n "$main" ] && break
  if awk -F '\t' '$2 ~ /DIALOG/ {found = 1} END {exit !found}' <<<"$windows"; then
    kq_fail "KWordQuiz shows a dialog instead of opening the file:
$windows"
  fi
  kill -0 "$KQ_PID" 2>/dev/null || kq_fail "KWordQuiz ended before its window showed"
  sleep 0.1
done
[ -n "$main" ] || kq_fail "KWordQuiz's window for words.kvtml did not show within 90 s:
$(kq_windows)"
echo "KWordQuiz showed words.kvtml after $((SECONDS - start)) s"
# A message about the file can follow the main window.
sleep 3
kq_no_dialog "$main" "after opening the file"
e2e_screenshot "$work/opened.png"

# Save: KWordQuiz writes its own KVTML over the file.
before=$(stat -c '%y %s %i' "$file")
saved=
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+s
save_start=$SECONDS
for _ in $(seq 300); do
  if [ "$(stat -c '%y %s %i' "$file" 2>/dev/null)" != "$before" ] || ! cmp -s "$file" "$work/written.kvtml"; then
    saved=1
    break
  fi
  sleep 0.1
done
[ -n "$saved" ] || kq_fail "Ctrl+S in KWordQuiz did not change words.kvtml within 30 s"
echo "KWordQuiz saved after $((SECONDS - save_start)) s"
sleep 1
kq_no_dialog "$main" "after saving"

# Quit; the bus session ends with KWordQuiz.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 300); do
  kill -0 "$KQ_PID" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$KQ_PID" 2>/dev/null; then
  kq_fail "KWordQuiz did not quit within 30 s of Ctrl+Q:
$(kq_windows)"
fi
wait "$KQ_PID" || echo "KWordQuiz's bus session ended with status $?"
KQ_PID=
left=$(kq_processes | tr '\n' ' ')
[ -z "$left" ] || echo "killing what KWordQuiz left running: $left"
kq_stop
echo "KWordQuiz ran for $((SECONDS - start)) s"
cp "$file" "$work/saved.kvtml"

"$probe" check "$work/saved.kvtml" || e2e_fail "the file KWordQuiz saved does not hold the rows written"
echo "PASS: KWordQuiz opened the export and saved it back with the same rows"
