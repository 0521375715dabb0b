#!/usr/bin/env bash
# "Звук" heard by a real speech-dispatcher that the test starts for itself:
# its own configuration, socket and log folder, and one output module, the
# generic one, whose synthesis command appends the text it is given to a
# file. A line shown with Beep=1 has its word spoken (the word alone, not
# the translation); before that first line no speech library is loaded.
#
#   learning_speech.sh <Velix> <artifact dir> <velix-speech.so>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2 module=${3:?usage: learning_speech.sh VELIX WORK MODULE}
e2e_begin "$velix" "$work"
e2e_require speech-dispatcher
[ -x /usr/lib/speech-dispatcher-modules/sd_generic ] || e2e_fail "sd_generic is not installed"
cp "$module" "$work/velix-speech.so"

speechd=$work/speechd
rm -rf "$speechd"
mkdir -p "$speechd/conf/modules" "$speechd/log"
: >"$speechd/spoken.txt"
cat >"$speechd/conf/speechd.conf" <<EOF
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
DefaultLanguage "en"
# The module asks for a sound output at start even though it makes no
# sound: libao is one that opens without a sound server.
AudioOutputMethod "libao"
EOF
# sd_generic runs the command through the shell with \$DATA the text.
cat >"$speechd/conf/modules/recorder.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $speechd/spoken.txt"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "en"
EOF
speech-dispatcher -s -t 0 -l 4 -L "$speechd/log" -C "$speechd/conf" \
  -S "$XDG_RUNTIME_DIR/speechd.sock" -P "$XDG_RUNTIME_DIR/speechd.pid" &
E2E_PIDS+=("$!")
for i in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/speechd.sock" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/speechd.sock" ] || e2e_fail "speech-dispatcher did not start"
# Every client of this run (Qt's speechd plugin through libspeechd) goes to
# this server, and none starts the system's own.
export SPEECHD_ADDRESS="unix_socket:$XDG_RUNTIME_DIR/speechd.sock"

e2e_write_dict "$work/main.lofw" "cat#кошка" "dog#собака"
printf '[TextOut]\r\nInterval=1\r\nDelay=3\r\nBeep=1\r\n[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon
# Nothing of speech is loaded before a word is to be spoken.
sleep 1
if grep -qiE 'velix-speech|TextToSpeech|speechd' "/proc/$VELIX_PID/maps"; then
  e2e_fail "speech was loaded before the first line"
fi

# The first line comes a whole period (a minute) after start.
e2e_wait_window En 80
for i in $(seq 100); do
  grep -qx cat "$speechd/spoken.txt" && break
  sleep 0.1
done
echo "spoken: $(tr '\n' '|' <"$speechd/spoken.txt")"
grep -qx cat "$speechd/spoken.txt" || {
  cat "$work/velix.log"; tail -30 "$speechd/log/speech-dispatcher.log"
  e2e_fail "the word was not spoken"
}
grep -q 'кошка' "$speechd/spoken.txt" && e2e_fail "the translation was spoken too"
grep -qE 'velix-speech' "/proc/$VELIX_PID/maps" || e2e_fail "the speech module is not loaded"

e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
