#!/usr/bin/env python3
"""The letterbox bars wear the screens' own background: headless screenshots (the window's
canvas code) of the start-up screen and the three screens, at sizes with bars at the sides
(2400 x 1080, 800 x 360) and above and below (1280 x 800), read back with ImageMagick; the
pixels of the bars equal those just inside the view's four corners, where every screen
shows its bare background.

usage: letterbox.py STEPBEAT
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

stepbeat = os.path.abspath(sys.argv[1])
tmp = tempfile.mkdtemp(prefix="letterbox-")
SCRIPT = "60 tap go_to_snd_room\n80 tap go_to_main_room\n100 tap goto_training_o\n"
SHOTS = {"start-up": 10, "sequencer": 58, "sounds": 76, "saves": 116}
W, H = 1280, 720
failures = []


def pixels(png):
    """The picture as (width, height, rgb bytes), from ImageMagick's PPM of it."""
    ppm = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], check=True, capture_output=True, timeout=60).stdout
    # The header, then one whitespace byte, then the pixels (which may begin with bytes
    # that read as whitespace).
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    assert header, ppm[:20]
    return int(header[1]), int(header[2]), ppm[header.end():]


def screenshots(width, height):
    """Every screen's screenshot at one size, read back: {name: pixels(...)}."""
    args = [stepbeat, "--headless", "--data", f"{tmp}/data-{width}x{height}", "--script", f"{tmp}/tour.txt",
            "--frames", "120", "--size", f"{width}x{height}"]
    for name, frame in SHOTS.items():
        args += ["--screenshot", f"{frame}:{tmp}/{name}-{width}x{height}.png"]
    subprocess.run(args, check=True, timeout=120)
    return {name: pixels(f"{tmp}/{name}-{width}x{height}.png") for name in SHOTS}


with open(f"{tmp}/tour.txt", "w") as f:
    f.write(SCRIPT)
SIZES = [(2400, 1080), (800, 360), (1280, 800)]
# The sizes are drawn and read side by side, and checked in order.
with concurrent.futures.ThreadPoolExecutor(max_workers=len(SIZES)) as pool:
    drawn = list(pool.map(lambda size: screenshots(*size), SIZES))
for (width, height), shots in zip(SIZES, drawn):
    scale = min(width / W, height / H)
    vw, vh = int(W * scale), int(H * scale)
    x0, y0 = (width - vw) // 2, (height - vh) // 2
    # Well inside the view's corners, and in the bars' middle.
    inside = [(x0 + 3, y0 + 3), (x0 + vw - 4, y0 + 3), (x0 + 3, y0 + vh - 4), (x0 + vw - 4, y0 + vh - 4)]
    if x0 > 0:
        bars = [(x0 // 2, y) for y in (1, height // 2, height - 2)] + [(width - 1 - x0 // 2, y) for y in (1, height - 2)]
    else:
        bars = [(x, y0 // 2) for x in (1, width // 2, width - 2)] + [(x, height - 1 - y0 // 2) for x in (1, width - 2)]
    assert x0 > 4 or y0 > 4, "the size has bars"
    for name in SHOTS:
        w, h, raw = shots[name]
        assert (w, h) == (width, height)
        at = lambda p: tuple(raw[(p[1] * w + p[0]) * 3:(p[1] * w + p[0]) * 3 + 3])  # noqa: E731
        want = at(bars[0])
        for p in bars + inside:
            if max(abs(a - b) for a, b in zip(at(p), want)) > 1:
                failures.append(f"{name} at {width}x{height}: pixel {p} is {at(p)}, the bar is {want}")
for f in failures:
    print("FAIL:", f)
print("ok" if not failures else f"{len(failures)} pixels differ")
sys.exit(1 if failures else 0)
