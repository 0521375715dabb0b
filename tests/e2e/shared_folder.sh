#!/usr/bin/env bash
# Velix run by an ordinary user from a folder that user may not write to,
# holding a velix.ini made writable for them (a folder of root, a file set
# 0666): "Выход" stores the place reached in the file itself, leaves nothing
# beside it and keeps the file's owner and mode. Run as root, the program is
# started as "nobody"; run as anyone else, the folder is made read-only.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"

# A folder that "nobody" can reach; the build tree may not be.
app=$(mktemp -d /tmp/velix-shared-XXXXXX)
runtime=
cleanup() {
  e2e_teardown
  chmod u+w "$app"; rm -rf "$app"
  [ -z "$runtime" ] || rm -rf "$runtime"
}
trap cleanup EXIT
cp "$work/Velix" "$app/Velix"
e2e_write_dict "$app/main.lofw" "one#один" "two#два"
printf '[Status]\r\nWordCount=7\r\n' >"$app/velix.ini"
chmod 0755 "$app/Velix"
chmod 0644 "$app/main.lofw"
chmod 0666 "$app/velix.ini"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  e2e_require setpriv
  chmod 0755 "$app"
  runtime=$(mktemp -d /tmp/velix-runtime-XXXXXX)
  chown nobody "$runtime"; chmod 0700 "$runtime"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups
           env HOME="$runtime" XDG_RUNTIME_DIR="$runtime")
else
  chmod 0555 "$app"
fi
before=$(stat -c '%u %a %i' "$app/velix.ini")

(cd "$app" && exec "${as_user[@]}" ./Velix >"$work/velix.log" 2>&1) &
VELIX_PID=$!
e2e_wait_tray_icon
# The value read at start (7) goes back over what was put there meanwhile.
printf '[Status]\r\nWordCount=9\r\n' >"$app/velix.ini"
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
[ "$(cat "$app/velix.ini")" = $'[Status]\r\nWordCount=7\r' ] ||
  { cat -A "$app/velix.ini"; e2e_fail "the place reached was not stored"; }
[ "$(stat -c '%u %a %i' "$app/velix.ini")" = "$before" ] ||
  e2e_fail "velix.ini changed owner, mode or identity: $(stat -c '%u %a %i' "$app/velix.ini")"
left=$(ls -A "$app" | sort | tr '\n' ' ')
[ "$left" = "Velix main.lofw velix.ini " ] || e2e_fail "the folder holds: $left"
echo "PASS"
