#!/usr/bin/env python3
"""The export's and the command line's performance targets, each beside what it is held to.

usage: bench/targets.py BUILD_DIR [PAIRS] [OUT_DIR]   (default 21 pairs, OUT_DIR /tmp)

- Export time: 60 s of the Rock preset at tempo level 10 to a WAV in OUT_DIR, against the
  floor (BUILD_DIR/bench/export_floor: the same bytes written the way the export writes
  them, flushed and renamed; nothing else). Floor and app run in turn, floor app floor
  app ..., so a drift of the machine's speed reaches both; the figure is the median of
  the pairs' ratios app / floor, against 1.5.
- `stepbeat --version`, exec to exit: the median of many runs, against 5 ms.
- An export's peak resident memory (the kernel's account of the child, wait4), 60 s and
  600 s, the largest of all runs, against 8 MB.
Every figure is a whole process, started and timed by BUILD_DIR/bench/run_child (a small
parent, so that the peak memory is the child's own); one warm-up run of each first.
The machine here is shared: read the ratio and the medians, never one run. A figure,
never a test.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
out_dir = sys.argv[3] if len(sys.argv) > 3 else "/tmp"
binary = os.path.abspath(os.path.join(build, "stepbeat"))
floor = os.path.abspath(os.path.join(build, "bench", "export_floor"))
launcher = os.path.abspath(os.path.join(build, "bench", "run_child"))

EXPORT_RATIO = 1.5
VERSION_MS = 5.0
PEAK_MB = 8.0


def run(cmd):
    """(wall ms, cpu ms, peak MB) of one child, from exec to exit, through run_child."""
    p = subprocess.run([launcher, *cmd], capture_output=True, text=True)
    wall, cpu, peak, status = p.stdout.split()
    if p.returncode != 0 or status != "0":
        sys.exit(f"{' '.join(cmd)} failed: {p.stderr}")
    return float(wall), float(cpu), int(peak) / 1024


def verdict(ok):
    return "within target" if ok else "OVER TARGET"


with tempfile.TemporaryDirectory() as tmp:
    data = os.path.join(tmp, "data")
    out = os.path.join(out_dir, f"stepbeat-targets-{os.getpid()}.wav")
    reference = os.path.join(tmp, "reference.wav")
    export = [binary, "export", out, "--preset", "Rock", "--tempo", "10", "--seconds", "60", "--data", data]
    run(export[:2] + [reference] + export[3:])
    app, low, ratios, peaks = [], [], [], []
    for n in range(pairs + 1):
        f = run([floor, reference, out])
        a = run(export)
        if n == 0:
            continue
        low.append(f)
        app.append(a)
        ratios.append(a[0] / f[0])
        peaks.append(a[2])
    with open(out, "rb") as got, open(reference, "rb") as want:
        if got.read() != want.read():
            sys.exit("the export's file differs from the floor's bytes")
    os.remove(out)
    ratio = statistics.median(ratios)
    print(f"export, 60 s of Rock at level 10 into {out_dir}, {pairs} pairs in turn:")
    print(f"  floor: {statistics.median(w for w, _, _ in low):.1f} ms wall, CPU {statistics.median(c for _, c, _ in low):.1f} ms")
    print(f"  app:   {statistics.median(w for w, _, _ in app):.1f} ms wall, CPU {statistics.median(c for _, c, _ in app):.1f} ms")
    print(f"  app / floor: median {ratio:.2f} (pairs {min(ratios):.2f}-{max(ratios):.2f}), target {EXPORT_RATIO}: "
          f"{verdict(ratio <= EXPORT_RATIO)}")

    long_out = os.path.join(out_dir, f"stepbeat-targets-{os.getpid()}-600.wav")
    long_peaks = [run(export[:2] + [long_out] + export[3:-3] + ["600", "--data", data])[2] for _ in range(3)]
    os.remove(long_out)
    peak = max(peaks + long_peaks)
    print(f"export peak memory: 60 s median {statistics.median(peaks):.1f} MB, 600 s {max(long_peaks):.1f} MB; "
          f"largest {peak:.1f} MB, target {PEAK_MB} MB: {verdict(peak < PEAK_MB)}")

    runs = 10 * pairs
    version = [run([binary, "--version"]) for _ in range(runs + 1)][1:]
    ms = statistics.median(w for w, _, _ in version)
    print(f"stepbeat --version, exec to exit: median of {runs}: {ms:.2f} ms "
          f"({min(w for w, _, _ in version):.2f}-{max(w for w, _, _ in version):.2f}), CPU "
          f"{statistics.median(c for _, c, _ in version):.1f} ms, peak {max(p for _, _, p in version):.1f} MB; "
          f"target {VERSION_MS} ms: {verdict(ms < VERSION_MS)}")
