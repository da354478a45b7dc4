#!/bin/bash
# window_play_pause.sh: starts stepbeat in a window under Xvfb, closes the full-screen
# advertisement that the sequencer opens with, clicks its play/pause control, and
# checks from screenshots of the real window
# that the label went from PAUSE to PLAY and the playhead stopped. The label is
# compared with headless screenshots of both states, drawn by the same canvas code.
# Needs xvfb-run, xauth, xdotool and ImageMagick (import, compare, convert); skipped
# (exit 77) only when xvfb-run is missing.
set -euo pipefail
BIN=$(readlink -f "$1")

if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIPPED: xvfb-run is not installed (Debian package xvfb); the window test cannot run"
    exit 77
fi
for tool in xauth xdotool import compare convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing"; exit 1; }
done

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export XDG_DATA_HOME="$TMP/xdg" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
mkdir -p "$XDG_DATA_HOME"

# References: the button in both states, drawn headless. Where the button and the grid
# stand comes from the app itself (the trace's touch boxes), not from numbers kept here.
printf '55 tap stop_play_o\n' > "$TMP/pause.txt"
"$BIN" --headless --data "$TMP/data" --frames 62 --screenshot 60:"$TMP/ref_playing.png" --trace "$TMP/trace.jsonl"
"$BIN" --headless --data "$TMP/data" --frames 62 --script "$TMP/pause.txt" --screenshot 60:"$TMP/ref_paused.png"
read -r BUTTON CX0 CY0 GRID < <(python3 - "$TMP/trace.jsonl" <<'PY'
import json, sys
last = json.loads(open(sys.argv[1]).read().splitlines()[-1])
box = {e["kind"]: e["box"] for e in last["elements"]}
l, t, r, b = box["stop_play_o"]
gl, gt, gr, gb = box["player_o"]
print(f"{r - l:g}x{b - t:g}+{l:g}+{t:g} {(l + r) / 2:g} {(t + b) / 2:g} 1280x{gb - gt:g}+0+{gt:g}")
PY
)
export BUTTON CX0 CY0

cat > "$TMP/in_x.sh" <<'INNER'
set -euo pipefail
cd "$TMP"
ASAN_OPTIONS="${STEPBEAT_WINDOW_ASAN_OPTIONS:-${ASAN_OPTIONS:-}}" "$BIN" --seconds 90 --trace window.jsonl \
    > app.log 2>&1 &
APP=$!
WID=$(timeout 30 xdotool search --sync --name '^stepbeat$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$WID")"
# The world's 1280 x 720 is scaled to fit the window and centred.
read -r SCALE OX OY < <(python3 -c "w,h=$WIDTH,$HEIGHT; s=min(w/1280,h/720); print(s,(w-1280*s)/2,(h-720*s)/2)")
shot() {  # the window's pixels as the world's 1280 x 720
    import -window "$WID" "raw_$1.png"
    convert "raw_$1.png" -crop "$(python3 -c "print('%dx%d+%d+%d' % (round(1280*$SCALE), round(720*$SCALE), round($OX), round($OY)))")" \
        +repage -resize '1280x720!' "$1.png"
}
# Waits (up to 40 s: a sanitizer build on a busy machine starts slowly) until the
# play/pause button looks like the reference.
wait_for_button() {
    for _ in $(seq 1 200); do
        shot probe
        d=$(compare -metric AE -fuzz 8% -extract "$BUTTON" probe.png "$1" null: 2>&1 || true)
        [ "${d%.*}" -lt 50 ] && return 0
        sleep 0.2
    done
    echo "FAIL: the button never looked like $1"
    return 1
}
# The sequencer's first frame shows an advertisement over everything; Escape closes it.
for _ in $(seq 1 400); do grep -q '"ads.show"' window.jsonl 2>/dev/null && break; sleep 0.1; done
grep -q '"ads.show"' window.jsonl || { echo "FAIL: no advertisement was asked for"; exit 1; }
xdotool key --window "$WID" Escape
wait_for_button ref_playing.png   # the splash and the card have gone and the loop plays
shot a; sleep 0.5; shot b
CX=$(python3 -c "print(round($OX + $CX0 * $SCALE))"); CY=$(python3 -c "print(round($OY + $CY0 * $SCALE))")
xdotool mousemove --window "$WID" "$CX" "$CY" click 1
wait_for_button ref_paused.png || true   # checked below from the shots
shot c; sleep 0.5; shot d
xdotool key --window "$WID" Escape
wait "$APP" || { echo "FAIL: the app exited with status $?"; cat app.log; exit 1; }
INNER
export TMP BIN
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$TMP/in_x.sh"

cd "$TMP"
# Pixels that differ between two images in a region (WxH+X+Y), past a small fuzz.
diff_px() { compare -metric AE -fuzz 8% -extract "$3" "$1" "$2" null: 2>&1 || true; }
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }

ab=$(diff_px a.png b.png $GRID); cd_=$(diff_px c.png d.png $GRID)
a_play=$(diff_px a.png ref_playing.png $BUTTON); a_pause=$(diff_px a.png ref_paused.png $BUTTON)
c_play=$(diff_px c.png ref_playing.png $BUTTON); c_pause=$(diff_px c.png ref_paused.png $BUTTON)
echo "grid: playing $ab px changed, paused $cd_ px changed"
echo "button before click: $a_play px off PAUSE, $a_pause px off PLAY; after: $c_play px off PAUSE, $c_pause px off PLAY"
check "the playhead moves while playing" "[ ${ab%.*} -gt 100 ]"
check "the playhead stands while paused" "[ ${cd_%.*} -eq 0 ]"
check "the button read PAUSE before the click" "[ ${a_play%.*} -lt 50 ] && [ ${a_pause%.*} -gt 500 ]"
check "the button reads PLAY after the click" "[ ${c_pause%.*} -lt 50 ] && [ ${c_play%.*} -gt 500 ]"
[ $fail -eq 0 ] || { cp a.png b.png c.png d.png ref_*.png /tmp/ 2>/dev/null || true; echo "screenshots copied to /tmp"; }
exit $fail
