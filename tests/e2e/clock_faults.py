#!/usr/bin/env python3
"""The process stopped for a second (SIGSTOP, then SIGCONT) while the window app plays.

usage: clock_faults.py STEPBEAT ONSETS_PY wall|disk

wall: without an audio device the loop runs on the wall clock: it must resynchronise
and not run the missed frames in a burst. disk: with SDL's disk audio device the audio
clock stops with the process: every onset before and after the stop must still lie
exactly one step apart. Runs with SDL's dummy video driver; no display needed.

The stop comes when the app's own trace says it is time (it has reached a frame), never
after a guessed delay, and nothing checked depends on how fast the machine is: a busy
machine runs fewer frames or resynchronises more often, never more frames than the clock
allows; the disk device's onsets are placed by sample, whenever the frame that plays them
runs, unless a busy machine holds that frame past the output latency (the mixer then
starts the sound late and counts it) or so long that the loop resynchronises (and counts
it). The two onsets either side of the stop must be one step apart whatever the load;
an interval elsewhere may be off only as often as the app counted such a sound or such a
resynchronisation.
"""
import array
import importlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import wait_on_trace  # noqa: E402

if len(sys.argv) != 4 or sys.argv[3] not in ("wall", "disk"):
    sys.exit("usage: clock_faults.py STEPBEAT ONSETS_PY wall|disk")
stepbeat, onsets_py, case = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
tmp = tempfile.mkdtemp(prefix=f"stepbeat-clock_faults-{case}-")
failures = []
RATE = 30  # the tempo the app starts with: frames a second
STOP = 1.0  # seconds stopped: four times what the loop lets slip before it resynchronises
STEP = 8 / RATE  # a step is eight frames


def run(audio_env, length, ready, while_stopped=lambda: None):
    """The app for `length` (its options: --seconds S or --frames N), stopped for STOP once
    ready(trace lines) holds.
    Returns (frames, resyncs, late) from its figures (late: sounds its mixer started after
    their sample, None without a device), the last frame it showed before the stop,
    what while_stopped() found while it stood still, and its error output."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", XDG_DATA_HOME=tmp + "/xdg", **audio_env)
    with open(tmp + "/steps.txt", "w") as f:
        f.writelines(f"{50 + 2 * s} tap obj{s}\n" for s in range(1, 11))
    trace = tmp + "/trace.jsonl"
    app = subprocess.Popen([stepbeat, "--script", tmp + "/steps.txt", *length, "--stats",
                            "--trace", trace, "--data", tmp + "/data"], env=env, stderr=subprocess.PIPE, text=True)
    try:
        before = wait_on_trace(app, trace, "the moment to stop it", ready, tmp)[-1]["frame"]
        app.send_signal(signal.SIGSTOP)
        found = while_stopped()
        time.sleep(STOP)  # the fault itself: a stop this long, whatever else happens
        app.send_signal(signal.SIGCONT)
        _, err = app.communicate(timeout=60)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
    if app.returncode != 0:
        failures.append(f"exit {app.returncode}: {err}")
    m = re.search(r"frames (\d+), resyncs (\d+)", err)
    late = re.search(r", late (\d+),", err)
    return ((int(m.group(1)), int(m.group(2))) if m else (None, None)), int(late.group(1)) if late else None, \
        before, found, err


if case == "wall":
    # No device: the loop's clock is the wall clock, which jumps STOP seconds. Stopped
    # once the sequencer plays, well before the end.
    SECONDS = 3.0
    (frames, resyncs), _, before, _, err = run({"SDL_AUDIODRIVER": "no-such-driver"}, ["--seconds", str(SECONDS)],
                                               lambda lines: lines[-1]["frame"] >= 20)
    print(f"no device: {frames} frames, {resyncs} resyncs in {SECONDS} s with a {STOP} s stop after frame {before}")
    # Run in a burst, the stop's frames would make RATE x SECONDS; skipped, at most
    # RATE x (SECONDS - STOP) and the frame under way when it stopped. A busy machine only
    # runs fewer (a frame later than the loop allows resynchronises too): the bound lets
    # a quarter of the stop's frames through, no burst does.
    most = RATE * (SECONDS - 0.75 * STOP)
    if resyncs is None or resyncs < 1:
        failures.append(f"no resynchronisation after the stop: {err}")
    elif not before + 1 < frames <= most:
        failures.append(f"{frames} frames in {SECONDS} s with a {STOP} s stop after frame {before}: expected "
                        f"more than {before + 1} (it plays on after the stop) and at most {most:g}, "
                        f"not a burst to {RATE * SECONDS:g}")
else:
    # The disk device: its clock is the stream, which stops with the process. Track 1
    # plays snd3 on every step that the taps have turned on, the first at frame 54, then
    # one every step (8 frames): a measuring click in the user's sound folder replaces it,
    # and nothing else sounds. The stop comes once the trace has passed four of them, in
    # the middle of a step; the run ends at frame LAST, 16 onsets in all.
    FIRST, LAST = 54, 54 + 15 * 8 + 4
    os.makedirs(tmp + "/data/sounds", exist_ok=True)
    subprocess.run([sys.executable, onsets_py, "--write-click", tmp + "/data/sounds/snd3.wav"], check=True)
    raw = tmp + "/out.raw"
    (frames, resyncs), late, before, stopped_at, err = run(
        {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw}, ["--frames", str(LAST)],
        lambda lines: lines[-1]["frame"] >= FIRST + 3 * 8 + 4, lambda: os.path.getsize(raw) // 8)
    report = json.loads(subprocess.run([sys.executable, onsets_py, raw, "--fps", str(RATE)],
                                       capture_output=True, text=True).stdout)
    print(f"disk device: {frames} frames, {resyncs} resyncs, {late} late, stopped after frame {before} at sample "
          f"{stopped_at}; onsets: {json.dumps(report)}")
    sys.path.insert(0, os.path.dirname(os.path.abspath(onsets_py)))
    measure = importlib.import_module("onsets")
    samples = array.array("f")
    with open(raw, "rb") as f:
        samples.frombytes(f.read())
    found = measure.onsets(samples, 2)
    step = round(STEP * 48000)
    intervals = [b - a for a, b in zip(found, found[1:])]
    # The interval the stop fell in: its onsets were placed before and after it.
    across = [k for k in range(len(intervals)) if found[k] <= stopped_at < found[k + 1]]
    if not across or not 3 <= across[0] < len(intervals) - 3:
        failures.append(f"the stop (at sample {stopped_at}) does not lie between onsets with three more on either "
                        f"side: onsets at {found}")
    elif intervals[across[0]] != step:
        failures.append(f"the onsets either side of the stop are {intervals[across[0]]} samples apart, not one "
                        f"step ({step}): onsets at {found}")
    # Elsewhere a late sound puts the intervals either side of it off the step, a
    # resynchronisation the one it falls in; nothing else may.
    off = [iv for k, iv in enumerate(intervals) if iv != step and k not in across]
    if len(off) > 2 * (late or 0) + (resyncs or 0):
        failures.append(f"{len(off)} intervals are off the step ({off}), more than the {late} sounds the mixer "
                        f"started late and the {resyncs} resynchronisations account for: onsets at {found}")
    elif off:
        print(f"intervals {off} are off the step, as the app counted ({late} late, {resyncs} resyncs): the machine "
              f"held a frame, not the stop")

for f in failures:
    print("FAIL:", f)
if failures:
    print(f"the trace and the stream are in {tmp}")
    sys.exit(1)
shutil.rmtree(tmp, ignore_errors=True)
