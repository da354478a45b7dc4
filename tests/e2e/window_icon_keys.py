#!/usr/bin/env python3
"""The window's icon, and the keys that close and quit, in the real window under Xvfb.

usage: window_icon_keys.py STEPBEAT ICON_PNG   (run inside an X display: see the CMake test)

The icon the window gives the window manager (_NET_WM_ICON, read with xprop) is the
app's own picture, pixel for pixel the one the build painted into ICON_PNG. With a
rhythm lit at the fastest tempo and a slot's name prompt open under the advertisement's
card (the window's script holds the slot), Escape closes the card, Escape again cancels
the prompt, and a third, with nothing open, leaves the app running: a name typed then is
nobody's and nothing is saved. Ctrl+Q quits, with status 0. Every wait is on the
window's own trace. Needs xdotool, xprop and ImageMagick (convert).
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import (FASTEST_FROM, FASTEST_TEMPO, Trace, evidence_dir, keep_or_remove,  # noqa: E402
                            wait_on_trace, window_id)

stepbeat, icon_png = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
tmp = evidence_dir("window_icon_keys")
env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software", XDG_DATA_HOME=tmp + "/xdg")
os.makedirs(env["XDG_DATA_HOME"])
data, trace = tmp + "/data", tmp + "/window.jsonl"
failures = []


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, env=env, **kw).stdout


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


# At the fastest tempo (the hold is counted in frames), two steps lit, then slot 3 held
# on the saves screen until its prompt opens.
at = FASTEST_FROM
with open(tmp + "/steps.txt", "w") as f:
    f.write(FASTEST_TEMPO + f"{at} tap obj1\n{at + 2} tap obj23\n{at + 4} tap goto_training_o\n"
            f"{at + 24} hold save3_o 70\n")
asan = os.environ.get("STEPBEAT_WINDOW_ASAN_OPTIONS")
app = subprocess.Popen([stepbeat, "--seconds", "120", "--trace", trace, "--data", data, "--script", tmp + "/steps.txt"],
                       env=dict(env, **({"ASAN_OPTIONS": asan} if asan else {})), stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)


window = Trace(trace)


def wait_for(what, test, seconds=60):
    return wait_on_trace(app, window, what, lambda lines: test(lines[-1]), tmp, seconds)[-1]


def settle(frames=10):
    """The trace's last line once the app has run `frames` more frames: frames that
    took every event sent before this call."""
    last = window.read()[-1]["frame"]
    return wait_for(f"{frames} frames after frame {last}", lambda x: x["frame"] >= last + frames)


def slot3(line):
    return next((e for e in line["elements"] if e["kind"] == "save3_o"), None)


try:
    wid = window_id(app, window, env, tmp)

    # The icon is set once the first frame is on the screen; the property reaches the X
    # server when the app next talks to it, so it is read again until it is there (the
    # deadline only bounds an app that never sets it).
    wait_for("its first frames", lambda x: x["frame"] >= 2)
    values = []
    for _ in range(200):
        prop = run("xprop", "-id", wid, "-notype", "-len", "4000000", "-f", "_NET_WM_ICON", "32c", "=$0+\n",
                   "_NET_WM_ICON")
        values = [int(v) for v in re.findall(r"\d+", prop.partition("=")[2])]
        if len(values) > 2:
            break
        wait_for("one more frame", lambda x, f=window.read()[-1]["frame"]: x["frame"] > f)
    want = subprocess.run(["convert", icon_png, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    size = run("identify", "-format", "%w %h", icon_png).split()
    w, h = int(size[0]), int(size[1])
    check(values[:2] == [w, h] and len(values) >= 2 + w * h,
          f"the window has a {w} x {h} icon (the property starts {values[:2]}, {len(values)} values)")
    if values[:2] == [w, h] and len(values) >= 2 + w * h:
        worst, shown = 0, 0
        for i, v in enumerate(values[2:2 + w * h]):
            r, g, b, a = want[i * 4:i * 4 + 4]
            got = ((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24)
            worst = max(worst, abs(got[3] - a), *(abs(x - y) for x, y in zip(got[:3], (r, g, b)) if a > 0))
            shown += a > 0
        check(worst <= 2 and shown > w * h // 2,
              f"the icon is the app's painted one (largest difference {worst} levels, {shown} pixels shown)")

    # The prompt open over the saves screen, and over it still the card the sequencer
    # opened with (the script reaches the app card or not): Escape closes the card, the
    # next cancels the prompt, a third finds nothing open and does nothing.
    opened = wait_for("slot 3's prompt", lambda x: slot3(x) is not None and slot3(x)["vars"]["msg"] != -1)
    check(opened["state"]["r1"] == 1 and opened["state"]["r23"] == 1, "two steps lit before the prompt")
    run("xdotool", "key", "--window", wid, "Escape")
    settle()
    run("xdotool", "key", "--window", wid, "Escape")
    run("xdotool", "key", "--window", wid, "Escape")
    settle()
    # A name typed now reaches no prompt: nothing is saved.
    run("xdotool", "type", "--delay", "20", "late")
    run("xdotool", "key", "--window", wid, "Return")
    after = settle()
    check(app.poll() is None, "Escape with nothing open left the app running")
    check(after["state"]["save3"] == opened["state"]["save3"] and not os.path.exists(data + "/save3.ini"),
          f"Escape cancelled the prompt: nothing saved (slot 3 is {after['state']['save3']!r})")
    check(after["state"]["r1"] == 1 and after["state"]["r23"] == 1, "the rhythm is still there")

    run("xdotool", "key", "--window", wid, "ctrl+q")
    app.wait(timeout=60)
    check(app.returncode == 0, f"Ctrl+Q quit, status {app.returncode}")
finally:
    if app.poll() is None:
        app.kill()
        app.wait()
    print(app.stdout.read())
keep_or_remove(tmp, failures)
sys.exit(1 if failures else 0)
