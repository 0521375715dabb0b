#!/usr/bin/env bash
# "Проверка" and "Статистика" from the tray, by keyboard only: a round of three
# questions (typed right, typed wrong, shown and graded "Знаю") leaves the
# progress file beside velix.ini with each entry's box, due day and answer
# counts, the dictionary untouched; "Статистика" opens over it. With "wm" as
# the third argument the same runs under openbox.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2 wm=${3:-}
e2e_begin "$velix" "$work"
[ "$wm" = wm ] && e2e_start_wm

e2e_write_dict "$work/main.lofw" "cat#кот, кошка" "dog#собака" "bird#птица"
cp "$work/main.lofw" "$work/main.lofw.before"
# Translation → word: the answers are typed in Latin letters. A long period
# keeps the word window out of the way.
printf '[TextOut]\r\nInterval=600\r\n[Learn]\r\nDirection=1\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

e2e_learning_pick 1
e2e_wait_window 'Velix 1\.7\.5 - Проверка' 20
quiz=$WID
for i in $(seq 50); do
  xprop -id "$quiz" _NET_WM_WINDOW_OPACITY | grep -q '= 4294967295' && break
  sleep 0.1
done
xprop -id "$quiz" _NET_WM_WINDOW_OPACITY | grep -q '= 4294967295' || e2e_fail "Проверка did not fade in"
xdotool windowactivate --sync "$quiz" 2>/dev/null || xdotool windowfocus --sync "$quiz"
sleep 0.5
e2e_screenshot "$work/quiz-question.png"
# "кот, кошка": typed right, then Enter goes on.
xdotool type --delay 60 "Cat "; xdotool key Return; sleep 0.4
e2e_screenshot "$work/quiz-right.png"
xdotool key Return; sleep 0.4
# "собака": typed wrong; the difference is shown.
xdotool type --delay 60 "dgo"; xdotool key Return; sleep 0.4
e2e_screenshot "$work/quiz-wrong.png"
xdotool key Return; sleep 0.4
# "птица": Enter on no answer shows it, 1 grades "Знаю".
xdotool key Return; sleep 0.4
e2e_screenshot "$work/quiz-shown.png"
xdotool key 1; sleep 0.6
e2e_screenshot "$work/quiz-result.png"

today=$(date +%F) tomorrow=$(date -d tomorrow +%F)
progress=$(ls "$work"/main-*.progress 2>/dev/null | head -n 1)
[ -n "$progress" ] || { ls -la "$work"; e2e_fail "no progress file beside velix.ini"; }
expected=$(printf '%s\n' \
  'velix-progress 1' \
  "dictionary	$work/main.lofw" \
  "card	1	$tomorrow	$today	1	0	bird	птица" \
  "card	1	$tomorrow	$today	1	0	cat	кот, кошка" \
  "card	1	$tomorrow	$today	0	1	dog	собака" \
  "day	$today	3	2" \
  'end	3	1')
[ "$(cat "$progress")" = "$expected" ] ||
  { diff <(echo "$expected") "$progress" >&2 || true; e2e_fail "the progress file is not as expected"; }
cmp -s "$work/main.lofw" "$work/main.lofw.before" || e2e_fail "the dictionary was changed"

# "Статистика" opens while "Проверка" is open (its own item greyed: only
# "Статистика" is above "Мой словарь" now).
e2e_learning_pick 1
e2e_wait_window 'Velix 1\.7\.5 - Статистика' 20
stats=$WID
sleep 1
e2e_screenshot "$work/statistics.png"
xdotool windowactivate --sync "$stats" 2>/dev/null || xdotool windowfocus --sync "$stats"
xdotool key Escape
e2e_wait_no_window 'Velix 1\.7\.5 - Статистика' 10
xdotool windowactivate --sync "$quiz" 2>/dev/null || xdotool windowfocus --sync "$quiz"
xdotool key Escape
e2e_wait_no_window 'Velix 1\.7\.5 - Проверка' 10

# Both are closed: both items are back, "Выход" is the fifth below them.
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
[ "$(cat "$progress")" = "$expected" ] || e2e_fail "the progress file changed after the round"
echo "PASS"
