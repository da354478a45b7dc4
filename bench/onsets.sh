#!/bin/bash
# onsets.sh: onset timing of the real app in live play. For tempo levels 1, 5 and 10
# it runs the window app (dummy video, SDL's disk audio driver writing the exact
# callback stream to a file; track 1's sound replaced through the user's sounds folder
# by a measuring click) with a script that turns on all ten steps of track 1 and
# sets the tempo, lets it play for 60 s more, and measures every interval between
# onsets against 8 frames at that rate. The three runs go in parallel, in real time.
# usage: bench/onsets.sh [BUILD_DIR] [SECONDS]   (default build, 60)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build}
PLAY=${2:-60}
BIN=$(readlink -f "$BUILD/stepbeat")
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

run_level() {
    local level=$1 fps=$((5 * ($1 + 1))) dir="$OUT/level$1"
    # Track 1 plays snd3; the app takes a user's snd3.wav from its sounds folder.
    mkdir -p "$dir/xdg/stepbeat/stepbeat/sounds"
    python3 "$HERE/onsets.py" --write-click "$dir/xdg/stepbeat/stepbeat/sounds/snd3.wav"
    {
        echo "# all ten steps of track 1, then tempo level $level"
        for s in 1 2 3 4 5 6 7 8 9 10; do echo "$((50 + 2 * s)) tap obj$s"; done
        local f=72
        if [ "$level" -lt 5 ]; then for _ in $(seq $((5 - level))); do echo "$f tap spd_minus"; f=$((f + 2)); done; fi
        if [ "$level" -gt 5 ]; then for _ in $(seq $((level - 5))); do echo "$f tap spd_plus"; f=$((f + 2)); done; fi
    } > "$dir/script.txt"
    # Setup takes under 3 s of 30 fps frames; measuring starts at 4 s.
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/out.raw" XDG_DATA_HOME="$dir/xdg" \
        "$BIN" --script "$dir/script.txt" --seconds $((PLAY + 4)) --stats 2> "$dir/app.log"
    python3 "$HERE/onsets.py" "$dir/out.raw" --fps "$fps" --from 4 > "$dir/report.json" || true
}

for level in 1 5 10; do run_level $level & done
wait
status=0
for level in 1 5 10; do
    echo "level $level: $(cat "$OUT/level$level/report.json")"
    grep '^stepbeat: frames' "$OUT/level$level/app.log" | sed 's/^/  /'
    python3 -c "import json,sys; r=json.load(open(sys.argv[1])); sys.exit(0 if r['max_abs_deviation'] is not None and r['max_abs_deviation']<=1 and r['gaps']==0 and r['seconds_covered']>=$PLAY-1 else 1)" \
        "$OUT/level$level/report.json" || status=1
done
exit $status
