#!/usr/bin/env python3
"""The sound picker as a hand uses it, in the real window under Xvfb.

usage: window_sound_picker.py STEPBEAT   (run inside an X display: see the CMake test)

At the fastest tempo (the window's script taps TEMPO +), clicks step 1 of track 2 on,
goes to the sound screen, selects track 2, clicks "shot" and goes back, each click aimed
with xdotool at the element's place taken from a headless trace and mapped through the
window's letterbox, each followed by waiting for the window's own trace to show the
result. Then checks that the new sound plays at track 2's step, pauses with Space, and
once the trace shows the paused screen standing still, checks that the window shows
"shot" above obj21 as the headless screenshot of the same paused screen does (a playing
screen changes from frame to frame: the playhead, the lit pad).
Needs xdotool and ImageMagick (import, compare, convert).
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import (FASTEST_FROM, FASTEST_RATE, FASTEST_TEMPO, Trace, element_boxes, evidence_dir,  # noqa: E402
                            keep_or_remove, screen_centre, trace_lines, window_id)

stepbeat = os.path.abspath(sys.argv[1])
tmp = evidence_dir("window_sound_picker")
env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software", XDG_DATA_HOME=tmp + "/xdg")
os.makedirs(env["XDG_DATA_HOME"])


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, env=env, **kw).stdout


# Where everything stands, from the app itself: the touch boxes of a headless trace.
boxes = element_boxes(stepbeat, env, tmp)


def centre(kind):
    return screen_centre(boxes, kind)


# Both play at the fastest tempo: the loop comes round to shot's step sooner.
with open(tmp + "/fastest.txt", "w") as f:
    f.write(FASTEST_TEMPO)
# The headless reference of the end state: the same taps, a pause, then a screenshot of
# the paused screen, which is the same whenever the pause came.
at = FASTEST_FROM
steps = (f"{at + 1} tap obj21\n{at + 9} tap go_to_snd_room\n{at + 15} tap choice_2_o\n{at + 19} tap snd47_o\n"
         f"{at + 25} tap go_to_main_room\n{at + 49} tap stop_play_o\n")
with open(tmp + "/ref.txt", "w") as f:
    f.write(FASTEST_TEMPO + steps)
run(stepbeat, "--headless", "--frames", str(at + 71), "--script", tmp + "/ref.txt", "--data", tmp + "/d1",
    "--screenshot", f"{at + 69}:{tmp}/ref.png", "--trace", tmp + "/ref.jsonl")
ref = trace_lines(tmp + "/ref.jsonl")[at + 69]
obj21 = next(e for e in ref["elements"] if e["kind"] == "obj21")


def still(line):
    """What the trace says is on the screen: it stands still while this does not change."""
    return line["world"], line["camera_x"], line["elements"], line["texts"]

asan = os.environ.get("STEPBEAT_WINDOW_ASAN_OPTIONS")
app_env = dict(env, **({"ASAN_OPTIONS": asan} if asan else {}))
trace = tmp + "/window.jsonl"
app = subprocess.Popen([stepbeat, "--seconds", "120", "--trace", trace, "--data", tmp + "/d2",
                        "--script", tmp + "/fastest.txt"], env=app_env,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
window_trace = Trace(trace)
window_lines = window_trace.read
failures = []
try:
    wid = window_id(app, window_trace, env, tmp)
    geo = dict(l.split("=") for l in run("xdotool", "getwindowgeometry", "--shell", wid).split())
    w, h = int(geo["WIDTH"]), int(geo["HEIGHT"])
    scale = min(w / 1280, h / 720)
    ox, oy = (w - 1280 * scale) / 2, (h - 720 * scale) / 2

    def wait_for(what, test, seconds=60):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if app.poll() is not None:
                raise SystemExit(f"FAIL: the app ended ({app.returncode}) before it showed {what} (evidence in {tmp})")
            lines = window_lines()
            if lines and test(lines[-1], lines):
                return lines[-1]
            time.sleep(0.02)
        raise SystemExit(f"FAIL: the window never showed {what} (evidence in {tmp})")

    def click(kind):
        x, y = centre(kind)
        run("xdotool", "mousemove", "--window", wid, str(round(ox + x * scale)), str(round(oy + y * scale)),
            "click", "1")

    wait_for("the sequencer screen at the fastest tempo",
             lambda l, _: l["world"] == "main_r" and l["frame_rate"] == FASTEST_RATE)
    # Its first frame put a full-screen advertisement over everything: closed by Escape.
    if not any("ads.show" in l["platform"] for l in window_lines()):
        raise SystemExit("FAIL: the sequencer's first frame asked for no advertisement")
    run("xdotool", "key", "--window", wid, "Escape")
    click("obj21")
    wait_for("step 1 of track 2 on", lambda l, _: l["state"]["r21"] == 1)
    click("go_to_snd_room")
    wait_for("the sound screen", lambda l, _: l["camera_x"] == 2560)
    click("choice_2_o")
    wait_for("track 2 selected", lambda l, _: l["state"]["choice"] == 2)
    click("snd47_o")
    assigned = wait_for("track 2 on shot", lambda l, _: l["state"]["snddb2"] == "shot" and l["state"]["sndd2"] == 46)
    click("go_to_main_room")
    wait_for("the sequencer again", lambda l, _: l["camera_x"] == 0)
    # shot (snd47) at track 2's step, from the first loop after the assignment on.
    played = wait_for("shot played", lambda l, lines: any("snd47" in x["plays"] and x["frame"] > assigned["frame"]
                                                           for x in lines[-100:]), seconds=10)
    # The playhead reaches x 64 four frames into every loop: that is where it played.
    hit = [x for x in window_lines() if "snd47" in x["plays"] and x["frame"] > assigned["frame"]]
    player = [e for e in hit[0]["elements"] if e["kind"] == "player_o"][0]
    if player["x"] != 64 + 16:  # drawn after the move that followed its match at 64
        failures.append(f"shot played with the playhead at {player['x']}")
    # Space on a desktop keyboard is the play/pause control, a counted tap like a click.
    before = window_lines()[-1]["state"]["adverts"]
    run("xdotool", "key", "--window", wid, "space")
    paused = wait_for("a pause by Space", lambda l, _: l["state"]["on"] == 1)
    if paused["state"]["adverts"] != before + 1:
        failures.append(f"Space counted {paused['state']['adverts'] - before} taps")
    # The paused screen stands still: ten frames whose lines show the same screen as the
    # reference's (each line is written after its frame is on the screen).
    def stands_still(l, lines):
        return (len(lines) >= 10 and lines[-10]["frame"] > paused["frame"] and
                all(still(x) == still(l) for x in lines[-10:]))
    last = wait_for("the paused screen standing still", stands_still)
    if still(last) != still(ref):
        failures.append("the window's paused screen is not the reference's, by the trace: "
                        f"{[e for e in last['elements'] if e not in ref['elements']][:3]}")
    label = [t for t in last["texts"] if t[0] == obj21["x"] and t[1] == obj21["y"] - 10]
    if not label or label[0][2] != "shot":
        failures.append(f"the label above obj21 in the window's trace is {label}")
    # The label's pixels, as the window shows them and as the headless run drew them.
    run("import", "-window", wid, tmp + "/raw.png")
    crop = "%dx%d+%d+%d" % (round(1280 * scale), round(720 * scale), round(ox), round(oy))
    run("convert", tmp + "/raw.png", "-crop", crop, "+repage", "-resize", "1280x720!", tmp + "/win.png")
    if still(window_lines()[-1]) != still(last):
        failures.append("the screen changed while it was being taken")
    region = "96x34+%d+%d" % (obj21["x"] - 48, obj21["y"] - 16)
    diff = subprocess.run(["compare", "-metric", "AE", "-fuzz", "8%", "-extract", region, tmp + "/win.png",
                           tmp + "/ref.png", "null:"], capture_output=True, text=True, env=env).stderr.strip()
    print(f"label region {region}: {diff} pixels differ from the headless reference")
    if float(diff.split()[0]) > 40:
        failures.append(f"the label region differs from the reference in {diff} pixels")
    run("xdotool", "key", "--window", wid, "ctrl+q")
    app.wait(timeout=60)
    if app.returncode != 0:
        failures.append(f"the app exited with {app.returncode}: {app.stdout.read()}")
finally:
    if app.poll() is None:
        app.kill()
for f in failures:
    print("FAIL:", f)
keep_or_remove(tmp, failures)
if failures:
    sys.exit(1)
print("ok: shot assigned to track 2 by clicks, heard at its step, its label shown above obj21")
