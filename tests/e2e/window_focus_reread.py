#!/usr/bin/env python3
"""The save slots read their files again when the window gets the focus back, in the real
window under Xvfb.

usage: window_focus_reread.py STEPBEAT   (run inside an X display: see the CMake test)

Window A goes to the saves screen. Slot 4's file is then written behind its back, as
another stepbeat on the same data saves it: A's slot stays as it was while nothing tells
it. A second window (B, on data of its own) takes the focus and A gets it back (xdotool's
windowfocus): A's trace shows slot 4 named and filled as its file says, and slot 3, whose
file nobody touched, as it was. Every wait is on the windows' own traces. Needs xdotool.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import evidence_dir, keep_or_remove, wait_on_trace, window_id  # noqa: E402

stepbeat = os.path.abspath(sys.argv[1])
tmp = evidence_dir("window_focus_reread")
env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software", XDG_DATA_HOME=tmp + "/xdg")
os.makedirs(env["XDG_DATA_HOME"])
asan = os.environ.get("STEPBEAT_WINDOW_ASAN_OPTIONS")
if asan:
    env["ASAN_OPTIONS"] = asan
NAME = "Kept by another window"
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def slot(line, n):
    return line["state"][f"save{n}"], next(e["image"] for e in line["elements"] if e["kind"] == f"save{n}_o")


def start(name, script):
    with open(f"{tmp}/{name}.txt", "w") as f:
        f.write(script)
    trace = f"{tmp}/{name}.jsonl"
    app = subprocess.Popen([stepbeat, "--seconds", "120", "--trace", trace, "--data", f"{tmp}/{name}-data",
                            "--script", f"{tmp}/{name}.txt"], env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
    return app, trace


def focus(wid):
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], capture_output=True, env=env, timeout=30)


a, a_trace = start("a", "60 tap goto_training_o\n")
b = None
try:
    a_id = window_id(a, a_trace, env, tmp)
    seen = wait_on_trace(a, a_trace, "the saves screen", lambda ls: ls[-1]["camera_x"] == 3840, tmp)[-1]
    with open(f"{tmp}/a-data/save4.ini", "w") as f:
        f.write(f"[SAVE]\n104={NAME}\n")  # slot 4's name under its key, 100 + the slot
    # A few frames with the file there: nothing has told the window.
    later = wait_on_trace(a, a_trace, "five frames more", lambda ls: ls[-1]["frame"] >= seen["frame"] + 5, tmp)[-1]
    check(slot(later, 4) == ("Save4", "slot_empty"), f"while nothing tells it, slot 4 stays as it was {slot(later, 4)}")
    b, b_trace = start("b", "")
    wait_on_trace(b, b_trace, "window B's first frame", lambda ls: True, tmp)
    ids = subprocess.run(["xdotool", "search", "--name", "^stepbeat$"], capture_output=True, text=True,
                         env=env).stdout.split()
    b_id = next((i for i in ids if i != a_id), None)
    check(b_id is not None, f"a second window ({ids})")
    if b_id:
        focus(b_id)
        focus(a_id)
        back = wait_on_trace(a, a_trace, "slot 4 read again", lambda ls: slot(ls[-1], 4)[0] == NAME, tmp)[-1]
        check(slot(back, 4) == (NAME, "slot_full") and slot(back, 3) == ("Save3", "slot_empty"),
              f"the focus back, slot 4 shows its file {slot(back, 4)}, slot 3 as it was {slot(back, 3)}")
except SystemExit as e:
    failures.append(str(e))
    print(e)
finally:
    for app in (a, b):
        if app and app.poll() is None:
            app.kill()
    keep_or_remove(tmp, bool(failures))
if failures:
    sys.exit(1)
