#!/usr/bin/env bash
# The real binary with no display at all: --help and --version print and
# succeed, a file to open that is not there is one line and exit code 1, any
# other argument gives one usage line on stderr and exit code 2;
# "--autostart on" writes an entry that desktop-file-validate accepts and that
# starts this binary, "--autostart off" removes it.
set -uo pipefail
velix=$(realpath "$1") version=${VELIX_EXPECTED_VERSION:?the version the binary was built as}
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$velix" "$@" >"$out" 2>"$err"; rc=$?; }
out=$(mktemp) err=$(mktemp) config=$(mktemp -d)
trap 'rm -rf "$out" "$err" "$config"' EXIT

run --version
[ "$rc" -eq 0 ] && [ "$(cat "$out")" = "Velix $version" ] && [ ! -s "$err" ] || fail "--version: rc $rc, $(cat "$out" "$err")"
run --help
[ "$rc" -eq 0 ] && grep -q -- '--autostart on' "$out" && [ ! -s "$err" ] || fail "--help: rc $rc"
for args in "-x" "--autostart" "--autostart maybe" "--version --help" "one.lofw two.lofw"; do
  run $args
  [ "$rc" -eq 2 ] && [ ! -s "$out" ] && [ "$(wc -l <"$err")" -eq 1 ] && grep -q '^Использование: velix' "$err" ||
    fail "'$args': rc $rc, stdout '$(cat "$out")', stderr '$(cat "$err")'"
done
# A file to open that is not there: one line that names it, with the folder
# it was looked for in, before anything needs a display.
cd "$config"; run missing.lofw; cd - >/dev/null
[ "$rc" -eq 1 ] && [ ! -s "$out" ] && [ "$(wc -l <"$err")" -eq 1 ] &&
  grep -qF "Velix: не удалось прочитать \"$(cd "$config" && pwd)/missing.lofw\": нет такого файла или папки" "$err" ||
  fail "missing.lofw: rc $rc, stdout '$(cat "$out")', stderr '$(cat "$err")'"

export XDG_CONFIG_HOME="$config"
entry="$config/autostart/velix.desktop"
run --autostart on
[ "$rc" -eq 0 ] && grep -qF "$entry" "$out" || fail "--autostart on: rc $rc, $(cat "$out" "$err")"
desktop-file-validate "$entry" || fail "the autostart entry is not a valid desktop entry"
grep -qx "Exec=$(realpath "$velix")" "$entry" && grep -qx 'X-GNOME-Autostart-enabled=true' "$entry" ||
  { cat "$entry"; fail "the autostart entry does not start this binary"; }
run --autostart off
[ "$rc" -eq 0 ] && [ ! -e "$entry" ] || fail "--autostart off: rc $rc, $(cat "$out" "$err")"
echo "PASS"
