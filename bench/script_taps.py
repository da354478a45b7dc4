#!/usr/bin/env python3
"""How long a headless run takes for a script of N taps in one frame, for several N.

usage: bench/script_taps.py STEPBEAT [N...]

Each tap's release is due in the next frame, so the driver files N releases at once and
takes them all a frame later: the time should grow with N, not with its square. Prints
one line per N: the script's size, the wall time of the whole run and the time per tap.
"""
import os
import subprocess
import sys
import tempfile
import time

binary = sys.argv[1]
counts = [int(n) for n in sys.argv[2:]] or [10000, 100000, 1000000]
with tempfile.TemporaryDirectory() as tmp:
    for n in counts:
        script = os.path.join(tmp, f"taps{n}.txt")
        with open(script, "w") as f:
            f.write("60 tap obj3\n" * n)
        start = time.monotonic()
        subprocess.run([binary, "--headless", "--script", script, "--data", os.path.join(tmp, "data")], check=True)
        took = time.monotonic() - start
        print(f"{n:>8} taps in frame 60 ({os.path.getsize(script) / 1e6:.1f} MB): {took:6.2f} s, "
              f"{took / n * 1e6:.2f} us a tap")
