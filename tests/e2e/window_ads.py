#!/usr/bin/env python3
"""The desktop's stand-in advertisements in the real window under Xvfb.

usage: window_ads.py STEPBEAT [SHOTS_DIR]   (run inside an X display: see the CMake test)

At two window sizes (the world's own, and a smaller one of another shape, letterboxed):
the sequencer's first frame puts the full-screen card up, over everything; a click on
the play/pause button behind it reaches nothing while the loop plays on; a click on the
card's close button (found by its look: the one white disc on the card) takes it down;
the banner stands at the bottom centre of the view; the play/pause button works again.
With SHOTS_DIR, the card and the banner at the world's size are saved there as
ad-card.png and ad-banner.png. Needs xdotool and ImageMagick (import, convert).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import trace_lines  # noqa: E402

stepbeat = os.path.abspath(sys.argv[1])
shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
tmp = tempfile.mkdtemp()
env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software", XDG_DATA_HOME=tmp + "/xdg")
os.makedirs(env["XDG_DATA_HOME"])
W, H = 1280, 720


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, env=env, **kw).stdout




# Where the play/pause button stands, from the app itself.
run(stepbeat, "--headless", "--frames", "52", "--trace", tmp + "/places.jsonl", "--data", tmp + "/d0")
l, t, r, b = next(e["box"] for e in trace_lines(tmp + "/places.jsonl")[51]["elements"] if e["kind"] == "stop_play_o")
play_x, play_y = (l + r) / 2, (t + b) / 2

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def session(size, save):
    trace = f"{tmp}/window-{size}.jsonl"
    asan = os.environ.get("STEPBEAT_WINDOW_ASAN_OPTIONS")
    app_env = dict(env, **({"ASAN_OPTIONS": asan} if asan else {}))
    app = subprocess.Popen([stepbeat, "--seconds", "120", "--size", size, "--trace", trace,
                            "--data", tmp + "/d-" + size],
                           env=app_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        wid = run("timeout", "30", "xdotool", "search", "--sync", "--name", "^stepbeat$").split()[0]
        geo = dict(x.split("=") for x in run("xdotool", "getwindowgeometry", "--shell", wid).split())
        w, h = int(geo["WIDTH"]), int(geo["HEIGHT"])
        scale = min(w / W, h / H)
        ox, oy = (w - W * scale) / 2, (h - H * scale) / 2

        def wait_for(what, test, seconds=40):
            deadline = time.time() + seconds
            while time.time() < deadline:
                if os.path.exists(trace):
                    lines = trace_lines(trace)
                    if lines and test(lines[-1], lines):
                        return lines[-1]
                time.sleep(0.05)
            raise SystemExit(f"FAIL: the window never showed {what}")

        def click(x, y):
            run("xdotool", "mousemove", "--window", wid, str(round(ox + x * scale)), str(round(oy + y * scale)),
                "click", "1")

        def shot(name):
            """The view's pixels as the world's 1280 x 720, rows of (r, g, b)."""
            run("import", "-window", wid, f"{tmp}/{name}-raw.png")
            crop = "%dx%d+%d+%d" % (round(W * scale), round(H * scale), round(ox), round(oy))
            run("convert", f"{tmp}/{name}-raw.png", "-crop", crop, "+repage", "-resize", f"{W}x{H}!",
                f"{tmp}/{name}.png")
            raw = subprocess.run(["convert", f"{tmp}/{name}.png", "-depth", "8", "rgb:-"], check=True,
                                 capture_output=True, env=env).stdout
            return lambda x, y: tuple(raw[(int(y) * W + int(x)) * 3:(int(y) * W + int(x)) * 3 + 3])

        def white_disc(px):
            """The centre and size of the pure white pixels in the card's top right quarter."""
            pts = [(x, y) for y in range(0, H // 2, 2) for x in range(W // 2, W, 2) if min(px(x, y)) >= 250]
            if not pts:
                return None, 0
            return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts)), len(pts) * 4

        wait_for("the advertisement asked for", lambda _, lines: any("ads.show" in x["platform"] for x in lines))
        shown = next(x for x in trace_lines(trace) if "ads.show" in x["platform"])
        wait_for("a few frames after it", lambda x, _: x["frame"] > shown["frame"] + 5)
        card = shot("card")
        centre, area = white_disc(card)
        check(centre is not None and 1000 < area < 6000, f"{size}: the card has one white close button ({area} px)")
        dark = all(max(card(x, y)) < 30 for x, y in [(3, 3), (W - 4, 3), (3, H - 4), (W - 4, H - 4), (play_x, play_y)])
        check(dark, f"{size}: the card covers the view, the play/pause button included")

        before = trace_lines(trace)[-1]
        click(play_x, play_y)
        time.sleep(1.0)
        after = trace_lines(trace)[-1]
        check(after["state"]["on"] == 0 and after["state"]["adverts"] == before["state"]["adverts"],
              f"{size}: a click behind the card reaches nothing")
        heads = [e["x"] for x in trace_lines(trace)[-10:] for e in x["elements"] if e["kind"] == "player_o"]
        check(after["frame"] > before["frame"] + 10 and len(set(heads)) > 5,
              f"{size}: the loop plays on behind the card (frames {before['frame']} to {after['frame']})")
        if save:
            shutil.copy(f"{tmp}/card.png", os.path.join(save, "ad-card.png"))

        if centre:
            click(*centre)
        time.sleep(0.8)
        banner = shot("banner")
        # The play/pause button, dark under the card, shows again in its own colour.
        check(centre is not None and max(banner(play_x, play_y)) > 80, f"{size}: the close button took the card down")
        # The banner: light, at the bottom centre of the view, 576 x 90 world units.
        light = lambda x, y: min(banner(x, y)) > 200
        check(light(W / 2 - 270, H - 4) and light(W / 2 + 100, H - 6) and not light(W / 2 - 300, H - 4)
              and not light(W / 2 + 300, H - 4) and not light(W / 2 + 100, H - 100),
              f"{size}: the banner stands at the bottom centre")
        if save:
            shutil.copy(f"{tmp}/banner.png", os.path.join(save, "ad-banner.png"))

        click(play_x, play_y)
        wait_for("the pause after the card", lambda x, _: x["state"]["on"] == 1, seconds=10)
        check(trace_lines(trace)[-1]["state"]["adverts"] == before["state"]["adverts"] + 1,
              f"{size}: the play/pause button is the app's again, and counted")
        run("xdotool", "key", "--window", wid, "Escape")
        app.wait(timeout=30)
        check(app.returncode == 0, f"{size}: the app exited with {app.returncode}")
    finally:
        if app.poll() is None:
            app.kill()


session("1280x720", shots)
session("960x640", None)
if failures:
    subprocess.run(["cp", tmp + "/card.png", tmp + "/banner.png", "/tmp/"], check=False)
    sys.exit(1)
