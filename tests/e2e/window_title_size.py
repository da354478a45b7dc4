#!/usr/bin/env python3
"""What the window tells the window manager: its title, and the smallest size it can be
made. A window that cannot sound says so where a user sees it (started from a desktop's
menu, no one reads its one line on stderr): with an audio driver that cannot open, the
title is "stepbeat (no sound: no audio device)"; with one that opens, "stepbeat". And it
cannot be made smaller than the canvas's smallest scale draws it whole (320 x 180; a
smaller window showed a piece of the middle of a screen).

usage: window_title_size.py STEPBEAT   (run inside an X display: see the CMake test)
Needs xdotool and xprop.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import evidence_dir, keep_or_remove, wait_on_trace  # noqa: E402

stepbeat = os.path.abspath(sys.argv[1])
tmp = evidence_dir("window_title_size")
failures = []


def title(driver, name):
    """The window's title and its size hints with SDL_AUDIODRIVER=driver, read once its
    first frame is drawn."""
    env = dict(os.environ, SDL_AUDIODRIVER=driver, SDL_RENDER_DRIVER="software", XDG_DATA_HOME=f"{tmp}/xdg-{name}")
    os.makedirs(env["XDG_DATA_HOME"])
    asan = os.environ.get("STEPBEAT_WINDOW_ASAN_OPTIONS")
    if asan:
        env["ASAN_OPTIONS"] = asan
    trace = f"{tmp}/{name}.jsonl"
    app = subprocess.Popen([stepbeat, "--seconds", "120", "--trace", trace, "--data", f"{tmp}/data-{name}"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        seen = wait_on_trace(app, trace, "its first frame", lambda lines: True, tmp)[-1]["frame"]
        deadline = time.time() + 60
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--name", "^stepbeat"], capture_output=True, text=True,
                                   env=env, timeout=30).stdout.split()
            if found:
                got = subprocess.run(["xdotool", "getwindowname", found[0]], capture_output=True, text=True, env=env,
                                     check=True, timeout=30).stdout.strip()
                hints = subprocess.run(["xprop", "-id", found[0], "WM_NORMAL_HINTS"], capture_output=True, text=True,
                                       env=env, check=True, timeout=30).stdout
                subprocess.run(["xdotool", "key", "--window", found[0], "ctrl+q"], env=env, timeout=30)
                app.wait(timeout=60)
                return got, hints, app.stdout.read()
            seen = wait_on_trace(app, trace, f"a frame after {seen}", lambda lines: lines[-1]["frame"] > seen, tmp,
                                 max(deadline - time.time(), 0.1))[-1]["frame"]
        raise SystemExit(f"FAIL: no window named stepbeat... in {env.get('DISPLAY')} (evidence in {tmp})")
    finally:
        if app.poll() is None:
            app.kill()


for driver, name, want in [("stepbeat-no-such-driver", "silent", "stepbeat (no sound: no audio device)"),
                           ("dummy", "sounding", "stepbeat")]:
    got, hints, output = title(driver, name)
    ok = got == want
    print(f"{'ok  ' if ok else 'FAIL'} SDL_AUDIODRIVER={driver}: the window's title is {got!r}")
    if not ok:
        failures.append(f"with SDL_AUDIODRIVER={driver} the title is {got!r}, not {want!r} (the app said: {output.strip()})")
    smallest = "program specified minimum size: 320 by 180"
    if smallest not in hints:
        failures.append(f"the window's size hints hold no {smallest!r}: {hints.strip()}")
for f in failures:
    print("FAIL:", f)
keep_or_remove(tmp, failures)
sys.exit(1 if failures else 0)
