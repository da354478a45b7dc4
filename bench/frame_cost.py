#!/usr/bin/env python3
"""Instructions one headless frame of the sequencer screen costs with all 30 steps on,
counted by valgrind's callgrind, which is exact where a clock is noisy.

usage: bench/frame_cost.py BUILD_DIR [N]   (default N = 1000)

A script taps all thirty cells on (frames 52 to 110); `stepbeat --headless` then runs
200 + N and 200 + 2N frames under callgrind, and the difference of the two totals over N
is the cost of one frame in steady play: timers, input, the playhead's thirty compares
and its plays, motion and the whole drawing phase (the headless canvas records every
text). Start-up, the script and the process's set-up cancel out. A figure, never a test.
Needs valgrind (Debian: valgrind).
"""
import os
import re
import subprocess
import sys
import tempfile

build = sys.argv[1] if len(sys.argv) > 1 else "build"
n = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
binary = os.path.abspath(os.path.join(build, "stepbeat"))
ids = [t * 20 + s for t in range(3) for s in range(1, 11)]


def instructions(frames, tmp):
    out = os.path.join(tmp, f"callgrind.{frames}")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", binary, "--headless",
                    "--script", os.path.join(tmp, "all30.txt"), "--frames", str(frames), "--data",
                    os.path.join(tmp, "data")], check=True, capture_output=True)
    with open(out) as f:
        for line in f:
            m = re.match(r"(?:summary|totals): (\d+)", line)
            if m:
                return int(m.group(1))
    sys.exit(f"no total in {out}")


with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(tmp, "all30.txt"), "w") as f:
        for i, step in enumerate(ids):
            f.write(f"{52 + 2 * i} tap obj{step}\n")
    a = instructions(200 + n, tmp)
    b = instructions(200 + 2 * n, tmp)
print(f"{200 + n} frames: {a} instructions; {200 + 2 * n} frames: {b}")
print(f"one frame of the sequencer screen, all 30 steps on: {(b - a) / n:.0f} instructions")
