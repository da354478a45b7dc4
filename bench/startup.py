#!/usr/bin/env python3
"""Time from exec to the first presented frame of the real window, under Xvfb.

usage: bench/startup.py BUILD_DIR [RUNS] [WIDTHxHEIGHT]   (default 7 runs, 2560x1440)

Each run starts `stepbeat --frames 3 --stats --size WxH` in a fresh data directory with
SDL's dummy audio driver, inside one Xvfb server; the clock reading taken just before
exec is compared with the steady-clock time the app reports for its first present
(both CLOCK_MONOTONIC). Prints every run and the median. A figure, never a test.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
size = sys.argv[3] if len(sys.argv) > 3 else "2560x1440"
binary = os.path.abspath(os.path.join(build, "stepbeat"))
w, h = (int(v) for v in size.split("x"))

if "DISPLAY" not in os.environ:
    # Re-run inside a virtual display big enough for the window.
    os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {w + 40}x{h + 80}x24 -nolisten tcp",
                           sys.executable, *sys.argv])

figures = []
for n in range(runs + 1):  # the first run warms the file cache and is not counted
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=tmp)
        before = time.clock_gettime(time.CLOCK_MONOTONIC)
        out = subprocess.run([binary, "--frames", "3", "--stats", "--size", size, "--data", tmp + "/data"],
                             env=env, capture_output=True, text=True)
    m = re.search(r"first frame presented ([\d.]+) ms after start, at steady clock ([\d.]+) s, ([\d.]+) px",
                  out.stderr)
    if out.returncode != 0 or not m:
        sys.exit(f"stepbeat failed ({out.returncode}):\n{out.stderr}")
    exec_to_first = (float(m.group(2)) - before) * 1000
    if n > 0:
        figures.append(exec_to_first)
    print(f"run {n}{' (warm-up)' if n == 0 else ''}: exec to first frame {exec_to_first:.1f} ms "
          f"(main to first frame {m.group(1)} ms), {m.group(3)} px per world unit")
print(f"median exec to first presented frame over {runs} runs at {size}: {statistics.median(figures):.1f} ms "
      f"(min {min(figures):.1f}, max {max(figures):.1f})")
