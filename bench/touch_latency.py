#!/usr/bin/env python3
"""Touch to visible: from a press on a pad to the first change of the window's pixels on
that pad, the real window under Xvfb, at a tempo level.

usage: bench/touch_latency.py BUILD_DIR [LEVEL] [PRESSES]   (default level 10, 40 presses)

The app runs in a 1280 x 720 window (one pixel a world unit) with SDL's dummy audio
driver and plays; a script sets the tempo level. The bench presses pads of the third
row through the X server's XTEST extension (as xdotool does), each time the pad farthest
from the playhead (the playhead lights a pad it passes), at random moments of the
frame, and listens to the DAMAGE extension for the window's pixels: the time from
sending the press to the first damage report that covers at least 80 % of the pad (the
playhead's own column is narrower) is one figure. It includes the X server's handling of
the fake press, the app's wait and drawing, and the report's way back. Prints every
figure, then the median, 90th percentile and maximum. A figure, never a test.

Needs python3-xlib (Debian; apt-get install python3-xlib), xvfb, xdotool.
"""
import json
import os
import random
import select
import statistics
import subprocess
import sys
import tempfile
import time

try:
    from Xlib import X, XK, display
    from Xlib.ext import damage, xtest  # noqa: F401 (loads the extensions' methods)
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")  # Debian's python3-xlib for another python
    from Xlib import X, XK, display
    from Xlib.ext import damage, xtest  # noqa: F401

build = sys.argv[1] if len(sys.argv) > 1 else "build"
level = int(sys.argv[2]) if len(sys.argv) > 2 else 10
presses = int(sys.argv[3]) if len(sys.argv) > 3 else 40
binary = os.path.abspath(os.path.join(build, "stepbeat"))

if "DISPLAY" not in os.environ:
    os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1320x800x24 -nolisten tcp", sys.executable, *sys.argv])


def last_line(path):
    try:
        with open(path) as f:
            lines = [l for l in f.read().splitlines() if l.endswith("}")]
    except FileNotFoundError:
        return None
    return json.loads(lines[-1]) if lines else None


def wait_trace(path, cond, what, timeout=60):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        line = last_line(path)
        if line and cond(line):
            return line
        time.sleep(0.02)
    sys.exit(f"the window never showed {what}")


with tempfile.TemporaryDirectory() as tmp:
    script, trace = os.path.join(tmp, "tempo.txt"), os.path.join(tmp, "window.jsonl")
    with open(script, "w") as f:
        for i in range(abs(level - 5)):  # from level 5
            f.write(f"{52 + 2 * i} tap {'spd_plus' if level > 5 else 'spd_minus'}\n")
    ready_frame = 52 + 2 * abs(level - 5) + 4
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=tmp)
    app = subprocess.Popen([binary, "--size", "1280x720", "--script", script, "--trace", trace, "--seconds", "900",
                            "--data", os.path.join(tmp, "data"), "--stats"], env=env, stderr=subprocess.PIPE, text=True)
    try:
        wid = int(subprocess.run(["xdotool", "search", "--sync", "--name", "^stepbeat$"], capture_output=True, text=True,
                                 timeout=30).stdout.split()[0])
        d = display.Display()
        win = d.create_resource_object("window", wid)
        root = d.screen().root
        # The advertisement the sequencer's first frame puts up takes the pointer: Escape.
        wait_trace(trace, lambda l: any("ads.show" in c for c in l["platform"]) or l["frame"] > 200, "its first screen")
        esc = d.keysym_to_keycode(XK.string_to_keysym("Escape"))
        d.xtest_fake_input(X.KeyPress, esc)
        d.xtest_fake_input(X.KeyRelease, esc)
        d.flush()
        line = wait_trace(trace, lambda l: l["frame"] >= ready_frame, "the tempo set")
        line = wait_trace(trace, lambda l: l["frame"] >= line["frame"] + 3, "a few frames more")
        fps = line["frame_rate"]
        boxes = {e["kind"]: e["box"] for e in line["elements"]}
        pads = [k for k in (f"obj{n}" for n in range(41, 51)) if k in boxes]
        origin = win.translate_coords(root, 0, 0)
        ox, oy = -origin.x, -origin.y
        d.damage_query_version()  # the extension takes no request before this one
        dmg = win.damage_create(damage.DamageReportRawRectangles)
        d.flush()
        notify = d.extension_event.DamageNotify
        figures = []
        for n in range(presses):
            now = last_line(trace)
            head = next(e["x"] for e in now["elements"] if e["kind"] == "player_o")
            ending = now["state"]["ending"]
            pad = max(pads, key=lambda k: ((boxes[k][0] + boxes[k][2]) / 2 - head) % ending)
            l, t, r, b = boxes[pad]
            cx, cy = int((l + r) / 2), int((t + b) / 2)
            d.xtest_fake_input(X.MotionNotify, x=ox + cx, y=oy + cy)
            d.sync()
            while d.pending_events():
                d.next_event()
            d.xtest_fake_input(X.ButtonPress, 1)
            d.flush()
            sent = time.monotonic()
            seen = None
            while seen is None and time.monotonic() - sent < 2:
                if not d.pending_events():
                    select.select([d.fileno()], [], [], 0.05)
                while d.pending_events():
                    ev = d.next_event()
                    if ev.type != notify:
                        continue
                    a = ev.area
                    cover_w = min(a.x + a.width, r) - max(a.x, l)
                    cover_h = min(a.y + a.height, b) - max(a.y, t)
                    if cover_w >= 0.8 * (r - l) and cover_h >= 0.8 * (b - t):
                        seen = time.monotonic()
                        break
            d.xtest_fake_input(X.ButtonRelease, 1)
            d.flush()
            if seen is None:
                print(f"press {n} on {pad}: nothing seen in 2 s")
            else:
                figures.append((seen - sent) * 1000)
                print(f"press {n} on {pad}: {figures[-1]:.1f} ms")
            time.sleep(random.uniform(0.15, 0.45))
        d.xtest_fake_input(X.KeyPress, d.keysym_to_keycode(XK.string_to_keysym("q")))
        app.terminate()
        _, err = app.communicate(timeout=30)
    finally:
        if app.poll() is None:
            app.kill()
    if not figures:
        sys.exit("no press was seen")
    figures.sort()
    p90 = figures[min(len(figures) - 1, int(0.9 * len(figures)))]
    print(f"touch to visible at tempo {level} ({fps:g} fps), {len(figures)} presses: median "
          f"{statistics.median(figures):.1f} ms, 90th percentile {p90:.1f} ms, max {figures[-1]:.1f} ms, "
          f"min {figures[0]:.1f} ms")
