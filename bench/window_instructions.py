#!/usr/bin/env python3
"""Instructions per app frame of the live window, a figure that does not depend on the
machine's load: the run of bench/live_app.py (the real window under Xvfb, SDL's dummy
audio driver, all 30 steps on, the tempo to LEVEL, the advertisement card closed) under
callgrind. What is counted is the app's frame as the window draws it (WindowFrame's frame:
engine, elements, canvas, the diff, SDL's blending, the hand-over to the X server), on the
main thread only. The counters are zeroed once the pattern has played for a while (after
the first loops, as the kept places fill), and read at the end. The taps come later
than in live_app.py (from frame 300), after the card is closed.

It also gives the main thread's instructions in all, a second: besides the app frames,
the refreshes of the display between them (at tempo 1, five of every six presents) and
the waits. Under callgrind the app runs slower than it does live, so a second there may
hold a few refreshes fewer.

usage: bench/window_instructions.py BUILD_DIR [SECONDS] [WIDTHxHEIGHT] [LEVEL] [KEEP_DIR]   (default 150 s, 1280x720, 10)

With KEEP_DIR, callgrind's files are left there (callgrind_annotate --inclusive=yes reads them).
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 150
size = sys.argv[3] if len(sys.argv) > 3 else "1280x720"
level = int(sys.argv[4]) if len(sys.argv) > 4 else 10
keep = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 else None
binary = os.path.abspath(os.path.join(build, "stepbeat"))
w, h = (int(v) for v in size.split("x"))

if "DISPLAY" not in os.environ:
    os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {w + 40}x{h + 80}x24 -nolisten tcp",
                           sys.executable, *sys.argv])

FRAME = "sb::WindowFrame::operator()(double)"


def frames_and_instructions(path):
    """Calls of the app's frame, its inclusive instructions and the thread's in all, from a
    callgrind file."""
    calls, inclusive, total, names = 0, 0, 0, {}
    pending = None
    with open(path) as f:
        for line in f:
            if line.startswith("summary:"):
                total = int(line.split()[1])
                continue
            m = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
            if m:
                if m.group(2):
                    names[m.group(1)] = m.group(2).strip()
                pending = names.get(m.group(1)) if line.startswith("cfn=") else None
                continue
            if line.startswith("calls=") and pending == FRAME:
                calls += int(line.split("=")[1].split()[0])
                nxt = next(f)  # the call's cost line: position then inclusive Ir
                inclusive += int(nxt.split()[1])
                pending = None
    return calls, inclusive, total


ids = [t * 20 + s for t in range(3) for s in range(1, 11)]
with tempfile.TemporaryDirectory() as tmp:
    script = os.path.join(tmp, "full.txt")
    with open(script, "w") as f:
        for i, step in enumerate(ids):
            f.write(f"{300 + 2 * i} tap obj{step}\n")
        for i in range(abs(level - 5)):
            f.write(f"{370 + 2 * i} tap {'spd_plus' if level > 5 else 'spd_minus'}\n")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=tmp)
    if keep:
        os.makedirs(keep, exist_ok=True)
    out = os.path.join(keep or tmp, "cg.out")
    p = subprocess.Popen(["valgrind", "--tool=callgrind", "--separate-threads=yes", "--dump-instr=no",
                          f"--callgrind-out-file={out}", binary, "--script", script, "--seconds", str(seconds),
                          "--stats", "--size", size, "--data", os.path.join(tmp, "data")],
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    started = time.monotonic()
    wid = subprocess.run(["xdotool", "search", "--sync", "--name", "^stepbeat$"], capture_output=True, text=True,
                         timeout=120).stdout.split()[0]
    subprocess.run(["xdotool", "mousemove", "--window", wid, "--sync", "640", "700"], timeout=30)
    # Escape closes the card and does nothing else: pressed every half second until the
    # counted part, the card is surely closed before the taps (from frame 300, some
    # seconds after the first frame even under valgrind) and for the counted part.
    zero_at = seconds * 0.6
    while time.monotonic() - started < zero_at - 5:
        subprocess.run(["xdotool", "key", "Escape"], timeout=30)
        time.sleep(0.5)
    time.sleep(max(0.0, zero_at - (time.monotonic() - started)))
    subprocess.run(["callgrind_control", "-z", str(p.pid)], capture_output=True, timeout=60)
    zeroed = time.monotonic()
    _, err = p.communicate()
    counted = time.monotonic() - zeroed
    if p.returncode != 0:
        sys.exit(f"stepbeat failed ({p.returncode}):\n{err}")
    files = sorted(glob.glob(out + "*"))
    best = max((frames_and_instructions(path) for path in files), key=lambda c: c[0])
print("\n".join(line for line in err.splitlines() if line.startswith("stepbeat:")))
calls, inclusive, total = best
if calls == 0:
    sys.exit("no frame counted")
if re.search(r"voices 0\b", err):
    sys.exit("no cell sounded: the taps did not reach the grid (the card still up?)")
print(f"window at {size}, tempo {level}: {calls} app frames counted, {inclusive / calls / 1000:.1f} k instructions "
      f"per app frame (the frame, its drawing and its hand-over to the display; main thread)")
print(f"the main thread in all (app frames, the refreshes between them, the waits and events): "
      f"{total / counted / 1e6:.1f} M instructions a second over {counted:.0f} s")
