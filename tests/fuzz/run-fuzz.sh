#!/usr/bin/env bash
# run-fuzz.sh FUZZER SEED_CORPUS WORK_CORPUS SECONDS
# Runs one libFuzzer target for a bounded time on a fresh copy of its seed
# corpus; a crash or a sanitizer report makes it exit non-zero. Inputs of any
# length up to max_len are tried from the start (-len_control=0): the long
# lines and large files where the readers' limits lie are reached at once.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work" && mkdir -p "$work"
[ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
cd "$(dirname "$work")"
exec "$fuzzer" -max_total_time="$seconds" -len_control=0 -max_len=262144 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work"
