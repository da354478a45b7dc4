#!/usr/bin/env bash
# Draws the README's pictures of the three screens with the app itself
# (--headless --screenshot), at 1280 x 720 and at a small phone's 800 x 360, and the
# pictures of UNDO and of sharing a beat.
# usage: scripts/screenshots.sh [BUILD_DIR]   (default build; writes into docs/)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build}/stepbeat"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
# A small pattern, one step nudged, track 2 on another sound, then each screen in turn.
cat > "$TMP/tour.txt" <<'SCRIPT'
52 tap obj1
54 tap obj5
56 tap obj25
58 tap obj43
60 tap obj45
62 tap go_right_o
64 tap obj43
66 tap go_right_o
68 tap go_to_snd_room
74 tap choice_2_o
78 tap snd47_o
90 tap go_to_main_room
110 tap goto_training_o
SCRIPT
for size in 1280x720 800x360; do
    suffix=$([ "$size" = 1280x720 ] && echo "" || echo "-$size")
    "$BIN" --headless --data "$TMP/data-$size" --script "$TMP/tour.txt" --frames 126 --size "$size" \
        --screenshot "67:$ROOT/docs/screen-sequencer$suffix.png" \
        --screenshot "86:$ROOT/docs/screen-sounds$suffix.png" \
        --screenshot "124:$ROOT/docs/screen-saves$suffix.png"
done
# UNDO under the grid ten frames after a rhythm button; the share button two frames
# after a tap, saying where the link went.
printf '52 tap rock_o\n' > "$TMP/undo.txt"
"$BIN" --headless --data "$TMP/data-undo" --script "$TMP/undo.txt" --frames 70 \
    --screenshot "62:$ROOT/docs/undo.png"
printf '52 tap goto_training_o\n70 tap share_o\n' > "$TMP/share.txt"
"$BIN" --headless --data "$TMP/data-share" --script "$TMP/share.txt" --frames 80 \
    --screenshot "73:$ROOT/docs/share.png"
echo "wrote docs/screen-{sequencer,sounds,saves}{,-800x360}.png, docs/undo.png, docs/share.png"
