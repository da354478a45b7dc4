#!/usr/bin/env python3
"""Whole-process cost of `stepbeat export`: the Rock preset at tempo level 10, 60 s and
600 s of audio, as a user runs it.

usage: bench/export.py BUILD_DIR [RUNS] [OUT_DIR]   (default 11 runs, OUT_DIR /tmp)

Each run is one process from exec to exit: start-up, the sound bank, the app's frames, the
mix, the WAV written, flushed to the disk and renamed into place. Each run is started by
BUILD_DIR/bench/run_child (a small parent, so that the peak is the export's own, not the
Python process's it would be forked from); the wall time is taken around the child, the
CPU time and the peak resident memory come from the kernel's account of it (wait4). One
warm-up run, then the median of the rest. A figure, never a test.

The rhythm is loaded with --preset Rock when the build has the preset buttons, otherwise
from a slot file holding the same rhythm (the steps, sounds, loop end and tempo the preset
sets), which the export loads the same way a slot's tap does.
"""
import os
import statistics
import subprocess
import sys
import tempfile

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
out_dir = sys.argv[3] if len(sys.argv) > 3 else "/tmp"
binary = os.path.abspath(os.path.join(build, "stepbeat"))
launcher = os.path.abspath(os.path.join(build, "bench", "run_child"))

ROCK_ON = [1, 2, 3, 4, 5, 6, 7, 8, 23, 27, 41, 44, 45]
ROCK_SOUNDS = [(35, "hihat"), (47, "snare"), (37, "kick1")]


def rock_slot_file(path):
    ids = [t * 20 + s for t in range(3) for s in range(1, 11)]
    lines = ["[SAVE]", "101 = Rock"] + [f"{i} = {1 if i in ROCK_ON else 0}" for i in ids] + ["51 = 1024"]
    lines += [f"{52 + t} = {ROCK_SOUNDS[t][0]}" for t in range(3)] + [f"{55 + t} = {ROCK_SOUNDS[t][1]}" for t in range(3)]
    lines += ["58 = 5", "59 = 30"]
    for i in ids:
        track, step = (i - 1) // 20, (i - 1) % 20 + 1
        lines.append(f"{60 + 10 * track + step} = {64 + 128 * (step - 1)}")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def once(args):
    """(wall s, cpu s, peak MB) of one export, through run_child: a child forked from Python
    would count Python's own memory as its peak."""
    p = subprocess.run([launcher, binary, "export", *args], capture_output=True, text=True)
    fields = p.stdout.split()
    if p.returncode != 0 or len(fields) != 4 or fields[3] != "0":
        sys.exit(f"stepbeat export failed: {p.stderr}")
    return float(fields[0]) / 1000, float(fields[1]) / 1000, int(fields[2]) / 1024


def summary(args):
    p = subprocess.run([binary, "export", *args], capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit(f"stepbeat export failed ({p.returncode}): {p.stderr}")
    return p.stdout.strip()


with tempfile.TemporaryDirectory() as tmp:
    data = os.path.join(tmp, "data")
    source = ["--preset", "Rock"]
    probe = subprocess.run([binary, "export", os.path.join(tmp, "probe.mid"), *source, "--loops", "1", "--data", data],
                           capture_output=True, text=True)
    if probe.returncode != 0:
        rock_slot_file(os.path.join(tmp, "rock.ini"))
        source = ["--file", os.path.join(tmp, "rock.ini")]
    print(f"source: {' '.join(source)}")
    for seconds in (60, 600):
        out = os.path.join(out_dir, f"stepbeat-bench-rock-{seconds}.wav")
        args = [out, *source, "--tempo", "10", "--seconds", str(seconds), "--data", data]
        walls, cpus, rss = [], [], []
        print(summary(args))  # the warm-up run
        for _ in range(runs):
            wall, cpu, peak = once(args)
            walls.append(wall * 1000)
            cpus.append(cpu * 1000)
            rss.append(peak)
        os.remove(out)
        wall = statistics.median(walls)
        print(f"{seconds} s of audio into {out_dir}: median of {runs}: {wall:.1f} ms wall "
              f"({min(walls):.1f}-{max(walls):.1f}), {seconds * 1000 / wall:.0f}x real time; "
              f"CPU {statistics.median(cpus):.1f} ms; peak memory {statistics.median(rss):.1f} MB "
              f"(max {max(rss):.1f})")
