#!/usr/bin/env python3
"""Sharing a beat from the real window under Xvfb: the clipboard holds the link.

usage: window_share.py STEPBEAT   (run inside an X display: see the CMake test)

The window's script goes to the saves screen and taps the share button; the window's
trace shows the call ("share LINK") and the button saying "Link copied"; then the X
clipboard, read by another program (xclip), holds exactly that link, and the link's
code opens, headless, to the rhythm the window was playing. Every wait is on the
window's own trace. Needs xdotool and xclip.
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import evidence_dir, keep_or_remove, wait_on_trace, window_id  # noqa: E402

stepbeat = os.path.abspath(sys.argv[1])
tmp = evidence_dir("window_share")
env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software", XDG_DATA_HOME=tmp + "/xdg")
os.makedirs(env["XDG_DATA_HOME"])
data, trace = tmp + "/data", tmp + "/window.jsonl"
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


with open(tmp + "/steps.txt", "w") as f:
    f.write("52 tap balady_o\n60 tap goto_training_o\n70 tap share_o\n")
asan = os.environ.get("STEPBEAT_WINDOW_ASAN_OPTIONS")
app = subprocess.Popen([stepbeat, "--seconds", "120", "--trace", trace, "--data", data, "--script", tmp + "/steps.txt"],
                       env=dict(env, **({"ASAN_OPTIONS": asan} if asan else {})), stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)


try:
    wid = window_id(app, trace, env, tmp)
    lines = wait_on_trace(app, trace, "Link copied", lambda ls: any(t[2] == "Link copied" for t in ls[-1]["texts"]), tmp)
    calls = [c for l in lines for c in l["platform"] if c.startswith("share ")]
    check(len(calls) == 1, f"one share call in the window's trace ({calls})")
    link = calls[0][len("share "):] if calls else ""
    got = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, env=env,
                         timeout=30).stdout
    check(got == link and "#beat=" in link, f"the clipboard holds the link ({got!r})")
    # The link opens to the rhythm the window played.
    played = lines[-1]
    run = subprocess.run([stepbeat, "--headless", "--open", got, "--frames", "60", "--trace", tmp + "/open.jsonl",
                          "--data", tmp + "/d2"], capture_output=True, text=True, env=env)
    opened = json.loads(open(tmp + "/open.jsonl").read().splitlines()[58]) if run.returncode == 0 else None
    keys = [k for k in played["state"] if k.startswith("r") or k in ("ending", "speedb", "frame_rate", "sndd1",
                                                                     "sndd2", "sndd3", "snddb1", "snddb2", "snddb3")]
    check(opened is not None and all(opened["state"][k] == played["state"][k] for k in keys),
          "the link opens, headless, to the rhythm the window played")
    subprocess.run(["xdotool", "key", "--window", wid, "ctrl+q"], capture_output=True, env=env)
    app.wait(timeout=60)
    check(app.returncode == 0, f"Ctrl+Q quits with status 0 ({app.returncode})")
finally:
    if app.poll() is None:
        app.kill()
    keep_or_remove(tmp, bool(failures))
if failures:
    sys.exit(1)
