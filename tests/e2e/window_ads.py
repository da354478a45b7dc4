#!/usr/bin/env python3
"""The desktop's stand-in advertisements in the real window under Xvfb.

usage: window_ads.py STEPBEAT [--size 1280x720|960x640] [SHOTS_DIR]
(run inside an X display: the CMake tests run one size each, side by side, each in a
display of its own)

At two window sizes, or the one given (the world's own, and a smaller one of another
shape, letterboxed, where Escape closes the card instead of its close button):
the sequencer's first frame puts the full-screen card up, over everything; a click on
the play/pause button behind it reaches nothing while the loop plays on; its two GET
buttons (found by their look: the two pills of colour under the tiles) open the two
promotion links through the system's opener (a stand-in xdg-open on PATH notes them) and
leave the card up; the card's close button (the one white disc on the card), or Escape,
takes it down, and Escape again with nothing open leaves the app running with its
rhythm; the banner stands at the bottom centre of the view and its GET button opens the
first link without the app seeing the press; the play/pause button works again; Ctrl+Q
quits. Every wait is on the window's own trace, never on the clock. With SHOTS_DIR, the
card and the banner at the world's size are saved there as ad-card.png and
ad-banner.png. Needs xdotool and ImageMagick (import, convert).
"""
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import Trace, evidence_dir, keep_or_remove, trace_lines, window_id  # noqa: E402

SIZES = {"1280x720": False, "960x640": True}  # each size, and whether Escape closes the card there
args = sys.argv[1:]
if len(args) >= 3 and args[1] == "--size" and args[2] in SIZES:
    sizes, args = [args[2]], args[:1] + args[3:]
else:
    sizes = list(SIZES)
if len(args) not in (1, 2):
    sys.exit("usage: window_ads.py STEPBEAT [--size 1280x720|960x640] [SHOTS_DIR]")
stepbeat = os.path.abspath(args[0])
shots = os.path.abspath(args[1]) if len(args) > 1 else None
tmp = evidence_dir("window_ads")
env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software", XDG_DATA_HOME=tmp + "/xdg")
os.makedirs(env["XDG_DATA_HOME"])
W, H = 1280, 720

# The system's link opener, as SDL calls it: a stand-in that notes each link it is given.
os.makedirs(tmp + "/bin")
opened_file = tmp + "/opened.txt"
with open(tmp + "/bin/xdg-open", "w") as f:
    f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened_file}"\n')
os.chmod(tmp + "/bin/xdg-open", 0o755)
env["PATH"] = tmp + "/bin:" + env["PATH"]


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, env=env, **kw).stdout


# Where the play/pause button stands, and the two promotion links, from the app itself:
# the saves screen's promotion buttons open the same two.
with open(tmp + "/promo.txt", "w") as f:
    f.write("52 tap goto_training_o\n70 tap promo_1_o\n74 tap promo_2_o\n")
run(stepbeat, "--headless", "--frames", "80", "--script", tmp + "/promo.txt", "--trace", tmp + "/places.jsonl",
    "--data", tmp + "/d0")
places = trace_lines(tmp + "/places.jsonl")
l, t, r, b = next(e["box"] for e in places[51]["elements"] if e["kind"] == "stop_play_o")
play_x, play_y = (l + r) / 2, (t + b) / 2
links = [c[5:] for x in places for c in x["platform"] if c.startswith("link ")]
if len(links) != 2:
    raise SystemExit(f"FAIL: the promotion buttons opened {links}, not two links")

# A rhythm to keep: steps lit by the window's script, which reaches the app card or not.
with open(tmp + "/steps.txt", "w") as f:
    f.write("52 tap obj1\n54 tap obj23\n56 tap obj45\n")

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def opened():
    if not os.path.exists(opened_file):
        return []
    with open(opened_file) as f:
        return f.read().splitlines()


def session(size, save, close_by_escape):
    trace = f"{tmp}/window-{size}.jsonl"
    asan = os.environ.get("STEPBEAT_WINDOW_ASAN_OPTIONS")
    app_env = dict(env, **({"ASAN_OPTIONS": asan} if asan else {}))
    app = subprocess.Popen([stepbeat, "--seconds", "120", "--size", size, "--trace", trace,
                            "--data", tmp + "/d-" + size, "--script", tmp + "/steps.txt"],
                           env=app_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines_so_far = Trace(trace).read
    try:
        wid = window_id(app, trace, env, tmp)
        geo = dict(x.split("=") for x in run("xdotool", "getwindowgeometry", "--shell", wid).split())
        w, h = int(geo["WIDTH"]), int(geo["HEIGHT"])
        scale = min(w / W, h / H)
        ox, oy = (w - W * scale) / 2, (h - H * scale) / 2

        def wait_for(what, test, seconds=60):
            deadline = time.time() + seconds
            while time.time() < deadline:
                if app.poll() is not None:
                    raise SystemExit(f"FAIL: {size}: the app ended ({app.returncode}) before it showed {what} "
                                     f"(evidence in {tmp})")
                lines = lines_so_far()
                if lines and test(lines[-1], lines):
                    return lines[-1]
                time.sleep(0.02)
            raise SystemExit(f"FAIL: {size}: the window never showed {what} (evidence in {tmp})")

        def settle(frames=3):
            """The trace's last line once the app has run `frames` frames more: frames that
            took every event sent before this call (xdotool returns once the server has
            them) and presented what they drew."""
            last = lines_so_far()[-1]["frame"]
            return wait_for(f"{frames} frames after frame {last}", lambda x, _: x["frame"] >= last + frames)

        def click(x, y):
            run("xdotool", "mousemove", "--window", wid, str(round(ox + x * scale)), str(round(oy + y * scale)),
                "click", "1")

        def key(name):
            run("xdotool", "key", "--window", wid, name)

        def shot(name):
            """The view's pixels as the world's 1280 x 720, rows of (r, g, b)."""
            run("import", "-window", wid, f"{tmp}/{name}-{size}-raw.png")
            crop = "%dx%d+%d+%d" % (round(W * scale), round(H * scale), round(ox), round(oy))
            run("convert", f"{tmp}/{name}-{size}-raw.png", "-crop", crop, "+repage", "-resize", f"{W}x{H}!",
                f"{tmp}/{name}-{size}.png")
            raw = subprocess.run(["convert", f"{tmp}/{name}-{size}.png", "-depth", "8", "rgb:-"], check=True,
                                 capture_output=True, env=env).stdout
            return lambda x, y: tuple(raw[(int(y) * W + int(x)) * 3:(int(y) * W + int(x)) * 3 + 3])

        def white_disc(px):
            """The centre and size of the pure white pixels in the card's top right quarter."""
            pts = [(x, y) for y in range(0, H // 2, 2) for x in range(W // 2, W, 2) if min(px(x, y)) >= 250]
            if not pts:
                return None, 0
            return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts)), len(pts) * 4

        def pills(px, x0, x1, y0, y1):
            """Runs of strongly coloured pixels in a band, as (centre, size): the GET buttons
            are the only ones there (the icons stand above, the texts are grey or white)."""
            pts = [(x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2)
                   if max(px(x, y)) - min(px(x, y)) > 90 and max(px(x, y)) > 150]
            if not pts:
                return None, 0
            return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts)), len(pts) * 4

        wait_for("the advertisement asked for", lambda _, lines: any("ads.show" in x["platform"] for x in lines))
        shown = next(x for x in lines_so_far() if "ads.show" in x["platform"])
        wait_for("a few frames after it", lambda x, _: x["frame"] > shown["frame"] + 5)
        card = shot("card")
        centre, area = white_disc(card)
        check(centre is not None and 1000 < area < 6000, f"{size}: the card has one white close button ({area} px)")
        dark = all(max(card(x, y)) < 30 for x, y in [(3, 3), (W - 4, 3), (3, H - 4), (W - 4, H - 4), (play_x, play_y)])
        check(dark, f"{size}: the card covers the view, the play/pause button included")
        if save:
            shutil.copy(f"{tmp}/card-{size}.png", os.path.join(save, "ad-card.png"))

        before = lines_so_far()[-1]
        click(play_x, play_y)
        after = settle(10)
        check(after["state"]["on"] == 0 and after["state"]["adverts"] == before["state"]["adverts"],
              f"{size}: a click behind the card reaches nothing")
        heads = [e["x"] for x in lines_so_far()[-10:] for e in x["elements"] if e["kind"] == "player_o"]
        check(len(set(heads)) > 5, f"{size}: the loop plays on behind the card (frames {before['frame']} to "
                                   f"{after['frame']})")

        # The GET buttons: the left one is the first link's, the right one the second's.
        gets = [pills(card, x0, x1, H // 2 + 60, H - 130) for x0, x1 in ((0, W // 2), (W // 2, W))]
        check(all(c and 3000 < a < 9000 for c, a in gets), f"{size}: the card has two GET buttons ({gets})")
        for n, (c, _) in enumerate(gets):
            if not c:
                continue
            was = len(opened())
            click(*c)
            deadline = time.time() + 30
            while len(opened()) == was and time.time() < deadline and app.poll() is None:
                time.sleep(0.02)
            check(opened()[was:] == [links[n]], f"{size}: GET {n + 1} opens {links[n]} (opened: {opened()[was:]})")
        still = shot("card-after-get")
        check(white_disc(still)[0] is not None and max(still(play_x, play_y)) < 30,
              f"{size}: the card stays up after a GET")

        if close_by_escape:
            key("Escape")
        elif centre:
            click(*centre)
        settle()
        banner = shot("banner")
        # The play/pause button, dark under the card, shows again in its own colour.
        check(max(banner(play_x, play_y)) > 80,
              f"{size}: {'Escape' if close_by_escape else 'the close button'} took the card down")
        # The banner: light, at the bottom centre of the view, 576 x 90 world units.
        light = lambda x, y: min(banner(x, y)) > 200
        check(light(W / 2 - 270, H - 4) and light(W / 2 + 100, H - 6) and not light(W / 2 - 300, H - 4)
              and not light(W / 2 + 300, H - 4) and not light(W / 2 + 100, H - 100),
              f"{size}: the banner stands at the bottom centre")
        if save:
            shutil.copy(f"{tmp}/banner-{size}.png", os.path.join(save, "ad-banner.png"))

        # Escape with nothing open does nothing: the app plays on, its rhythm kept.
        steady = lines_so_far()[-1]
        key("Escape")
        key("Escape")
        later = settle(10)
        rhythm = lambda x: {k: v for k, v in x["state"].items() if re.fullmatch(r"r\d+|ending|spd|on|sndd\d", k)}
        check(app.poll() is None and rhythm(later) == rhythm(steady) and steady["state"]["r23"] == 1,
              f"{size}: Escape twice with nothing open leaves the app running and its rhythm as it was")

        # The banner's GET button opens the first link, and the app does not see the press.
        bget, barea = pills(banner, W // 2, W // 2 + 288, H - 90, H)
        check(bget is not None and 1500 < barea < 5000, f"{size}: the banner has a GET button ({barea} px)")
        if bget:
            was, taps = len(opened()), lines_so_far()[-1]["state"]["adverts"]
            click(*bget)
            deadline = time.time() + 30
            while len(opened()) == was and time.time() < deadline and app.poll() is None:
                time.sleep(0.02)
            check(opened()[was:] == [links[0]], f"{size}: the banner's GET opened {opened()[was:]}")
            check(settle()["state"]["adverts"] == taps, f"{size}: the app did not see the press on the banner")

        click(play_x, play_y)
        wait_for("the pause after the card", lambda x, _: x["state"]["on"] == 1, seconds=30)
        check(lines_so_far()[-1]["state"]["adverts"] == before["state"]["adverts"] + 1,
              f"{size}: the play/pause button is the app's again, and counted")
        key("ctrl+q")
        app.wait(timeout=60)
        check(app.returncode == 0, f"{size}: Ctrl+Q quit, status {app.returncode}")
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()


for size in sizes:
    session(size, shots if size == "1280x720" else None, close_by_escape=SIZES[size])
keep_or_remove(tmp, failures)
sys.exit(1 if failures else 0)
