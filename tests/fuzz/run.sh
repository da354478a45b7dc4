#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 30) over a copy of its committed seed
# corpus, all at once. A crash stops that target, keeps its input in OUT_DIR and makes
# the script fail; corpus growth stays in OUT_DIR (the committed seeds are not touched).
# usage: tests/fuzz/run.sh BUILD_DIR [SECONDS] [OUT_DIR]
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$1"
SECONDS_EACH="${2:-30}"
OUT="${3:-$(mktemp -d)}"
declare -A CORPUS=([fuzz_slot_file]=slot_file [fuzz_script]=script [fuzz_command_line]=command_line
                   [fuzz_user_sound]=user_sound [fuzz_beat_code]=beat_code)
pids=()
for target in "${!CORPUS[@]}"; do
    work="$OUT/${CORPUS[$target]}"
    mkdir -p "$work/corpus" "$work/crashes"
    cp -n "$HERE/corpus/${CORPUS[$target]}/"* "$work/corpus/" 2>/dev/null || true
    # Leaks are checked by the rest of the suite; here they would stop a long run early.
    ASAN_OPTIONS=detect_leaks=0 "$BUILD/tests/fuzz/$target" "$work/corpus" -max_total_time="$SECONDS_EACH" \
        -max_len=65536 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/crashes/" \
        > "$work/log.txt" 2>&1 &
    pids+=("$!:$target")
done
fail=0
for entry in "${pids[@]}"; do
    pid="${entry%%:*}"; target="${entry#*:}"
    if wait "$pid"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/${CORPUS[$target]}/log.txt" | grep -o '[0-9]*$' || echo "?")
        echo "fuzz: $target ran $runs inputs in ${SECONDS_EACH} s, no crash"
    else
        echo "fuzz: $target FAILED; its input and log are in $OUT/${CORPUS[$target]}"
        tail -n 40 "$OUT/${CORPUS[$target]}/log.txt"
        fail=1
    fi
done
exit $fail
