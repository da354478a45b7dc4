#!/bin/bash
# window_play_pause.sh: starts stepbeat in a window in the X display it is given (the
# CMake test runs it through window_support.py, which starts an Xvfb of its own),
# closes the full-screen advertisement that the sequencer opens with, clicks its
# play/pause control, and checks from screenshots of the real window that the label
# went from PAUSE to PLAY and the playhead stopped. The label is compared with headless
# screenshots of both states, drawn by the same canvas code. Every wait is on the
# window's own trace (its frames and state), never on the clock. On a failure the
# screenshots stay in the test's own temporary folder, which it names.
# Needs xdotool and ImageMagick (import, compare, convert).
set -euo pipefail
BIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "$0")" && pwd)

[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display (run it through window_support.py)"; exit 1; }
for tool in xdotool import compare convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing"; exit 1; }
done

TMP=$(mktemp -d -t stepbeat-window_play_pause-XXXXXX)
export XDG_DATA_HOME="$TMP/xdg" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
mkdir -p "$XDG_DATA_HOME"

# References: the button in both states, drawn headless. Where the button and the grid
# stand comes from the app itself (the trace's touch boxes), not from numbers kept here.
printf '55 tap stop_play_o\n' > "$TMP/pause.txt"
"$BIN" --headless --data "$TMP/data" --frames 62 --screenshot 60:"$TMP/ref_playing.png" --trace "$TMP/trace.jsonl" &
PLAYING=$!
"$BIN" --headless --data "$TMP/data2" --frames 62 --script "$TMP/pause.txt" --screenshot 60:"$TMP/ref_paused.png" &
PAUSED=$!
wait "$PLAYING" && wait "$PAUSED"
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

cd "$TMP"
ASAN_OPTIONS="${STEPBEAT_WINDOW_ASAN_OPTIONS:-${ASAN_OPTIONS:-}}" "$BIN" --seconds 120 --trace window.jsonl \
    > app.log 2>&1 &
APP=$!
trap 'kill "$APP" 2>/dev/null || true' EXIT
shot() {  # the window's pixels as the world's 1280 x 720
    import -window "$WID" "raw_$1.png"
    convert "raw_$1.png" -crop "$VIEW" +repage -resize '1280x720!' "$1.png"
}
# Waits (60 s at most: a sanitizer build on a busy machine is slow) until the window
# trace's last complete line meets a condition on FRAME, ON and ADS_SHOWN (ADS_SHOWN: an
# advertisement was asked for so far; NOW: the last frame when the wait began), and
# prints that line's frame. One reader follows the trace as the app writes it, so the
# wait ends within a frame of the condition.
wait_trace() {
    local what=$1 cond=$2
    python3 - "$HERE" "$APP" "$cond" <<'PY' && return 0
import os, sys, time
sys.path.insert(0, sys.argv[1])
from window_support import Trace
app, cond = sys.argv[2], compile(sys.argv[3], "condition", "eval")
trace, ads, now, deadline = Trace("window.jsonl"), 0, None, time.time() + 60
while time.time() < deadline:
    lines = trace.read()
    if lines:
        l = lines[-1]
        now = l["frame"] if now is None else now
        ads = ads or int(any("ads.show" in x["platform"] for x in lines))
        if eval(cond, {"f": l["frame"], "on": l["state"]["on"], "ads": ads, "now": now}):
            print(l["frame"])
            sys.exit(0)
    try:
        with open(f"/proc/{app}/stat") as s:
            if s.read().rpartition(")")[2].split()[0] in "ZX":
                sys.exit(3)
    except FileNotFoundError:
        sys.exit(3)
    time.sleep(0.02)
sys.exit(2)
PY
    local rc=$?
    # Said on stderr: a frame asked for is read from stdout.
    if [ "$rc" -eq 3 ]; then echo "FAIL: the app ended before $what" >&2; cat app.log >&2; exit 1; fi
    echo "FAIL: the window never showed $what (evidence in $TMP)" >&2
    exit 1
}
# N frames more than now: frames that took every event sent before (xdotool returns
# once the X server has them) and whose drawing is on the screen (a trace line is
# written after its frame is presented).
frames_after() { wait_trace "$1 frames more" "f >= now + $1" >/dev/null; }
# The window is up once the trace shows its first frame; looked for again a frame later
# while it is not found (xdotool's search --sync looks only twice a second).
wait_trace "its first frame" "True" >/dev/null
until WID=$(xdotool search --name '^stepbeat$' | head -n 1) && [ -n "$WID" ]; do frames_after 1; done
eval "$(xdotool getwindowgeometry --shell "$WID")"
# The world's 1280 x 720 is scaled to fit the window and centred.
# VIEW: that part of the window (WxH+X+Y); CX CY: the play/pause button's middle in it.
read -r VIEW CX CY < <(python3 -c "
w, h = $WIDTH, $HEIGHT
s = min(w / 1280, h / 720)
ox, oy = (w - 1280 * s) / 2, (h - 720 * s) / 2
view = '%dx%d+%d+%d' % (round(1280 * s), round(720 * s), round(ox), round(oy))
print(view, round(ox + $CX0 * s), round(oy + $CY0 * s))")
# The sequencer's first frame shows an advertisement over everything; Escape closes it.
wait_trace "the advertisement asked for" "ads == 1" >/dev/null
xdotool key --window "$WID" Escape
frames_after 3
shot a; frames_after 8; shot b   # the loop plays: the playhead moved a step in between
xdotool mousemove --window "$WID" "$CX" "$CY" click 1
wait_trace "the pause" "on == 1" >/dev/null
frames_after 3
shot c; frames_after 8; shot d   # paused: nothing moved in between
xdotool key --window "$WID" ctrl+q
wait "$APP" || { echo "FAIL: the app exited with status $?"; cat app.log; exit 1; }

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
if [ $fail -eq 0 ]; then rm -rf "$TMP"; else echo "evidence (screenshots, traces) kept in $TMP"; fi
exit $fail
