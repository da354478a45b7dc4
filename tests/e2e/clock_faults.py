#!/usr/bin/env python3
"""The process stopped for a second (SIGSTOP, then SIGCONT) while the window app plays.

usage: clock_faults.py STEPBEAT ONSETS_PY wall|disk

wall: without an audio device the loop runs on the wall clock: it must resynchronise
and not run the missed frames in a burst. disk: with SDL's disk audio device the audio
clock stops with the process: every onset before and after the stop must still lie
exactly one step apart. Runs with SDL's dummy video driver; no display needed.

The stop comes when the app's own output says it is time (its trace has reached a frame,
its audio stream a length), never after a guessed delay, and nothing checked depends on
how fast the machine is: a busy machine runs fewer frames or resynchronises more often,
never more frames than the clock allows; the disk device's onsets are placed by sample,
whenever the frame that plays them runs, unless a busy machine holds that frame past the
output latency: the mixer then starts the sound late and counts it, and such a sound,
away from the stop and followed by one on time, is the machine's, not the stop's.
"""
import array
import collections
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


def run(audio_env, seconds, ready, while_stopped=lambda: None):
    """The app for `seconds` of its clock, stopped for STOP once ready(trace lines) holds.
    Returns (frames, resyncs, late) from its figures (late: sounds its mixer started after
    their sample, None without a device), the last frame it showed before the stop,
    what while_stopped() found while it stood still, and its error output."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", XDG_DATA_HOME=tmp + "/xdg", **audio_env)
    with open(tmp + "/steps.txt", "w") as f:
        f.writelines(f"{50 + 2 * s} tap obj{s}\n" for s in range(1, 11))
    trace = tmp + "/trace.jsonl"
    app = subprocess.Popen([stepbeat, "--script", tmp + "/steps.txt", "--seconds", str(seconds), "--stats",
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
    (frames, resyncs), _, before, _, err = run({"SDL_AUDIODRIVER": "no-such-driver"}, SECONDS,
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
    # plays snd3 on every step from frame 70 on: a measuring click in the user's sound
    # folder replaces it. Onsets are measured from FROM, the stop comes three steps later
    # (the stream's length on disk says when), and the run lasts for 13 steps from FROM.
    FROM = 2.5
    SECONDS = round(FROM + 13 * STEP + 0.3, 2)
    os.makedirs(tmp + "/data/sounds", exist_ok=True)
    subprocess.run([sys.executable, onsets_py, "--write-click", tmp + "/data/sounds/snd3.wav"], check=True)
    raw = tmp + "/out.raw"
    stop_at = (FROM + 3 * STEP) * 48000 * 8  # bytes of float32 stereo at 48 kHz
    (frames, resyncs), late, before, stopped_at, err = run(
        {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw}, SECONDS,
        lambda _: os.path.exists(raw) and os.path.getsize(raw) >= stop_at, lambda: os.path.getsize(raw) // 8)
    report = json.loads(subprocess.run([sys.executable, onsets_py, raw, "--fps", str(RATE), "--from", str(FROM)],
                                       capture_output=True, text=True).stdout)
    print(f"disk device: {frames} frames, {resyncs} resyncs, {late} late, stopped after frame {before} at sample "
          f"{stopped_at}; onsets: {json.dumps(report)}")
    # Every onset on one grid of steps: the stop moves none of them. A busy machine can
    # hold a frame past the output latency: its sound then starts late, and the mixer
    # counts it. Such an onset is the machine's, not the stop's, when the app counted it,
    # it is late (never early), the next is on the grid again, and it is not one of the
    # two onsets either side of the stop, which must be exact whatever the load.
    sys.path.insert(0, os.path.dirname(os.path.abspath(onsets_py)))
    measure = importlib.import_module("onsets")
    samples = array.array("f")
    with open(raw, "rb") as f:
        samples.frombytes(f.read())
    found = [o for o in measure.onsets(samples, 2) if o >= FROM * 48000]
    step = round(STEP * 48000)
    phase = collections.Counter(o % step for o in found).most_common(1)[0][0] if found else 0
    off = [(o - phase + step // 2) % step - step // 2 for o in found]
    around = {k for k, o in enumerate(found) if o <= stopped_at}
    around = {max(around), max(around) + 1} if around else {0}
    machine = [k for k, d in enumerate(off) if d > 0 and k not in around and (k + 1 == len(off) or off[k + 1] == 0)]
    stops = [k for k, d in enumerate(off) if d != 0 and k not in machine]
    if report.get("gaps") != 0 or stops or len(machine) > (late or 0):
        failures.append(f"the onsets around the stop are not exactly one step apart: off the grid by {off} samples "
                        f"({late} counted late by the mixer; the stop between onsets {sorted(around)})")
    elif machine:
        print(f"onsets {machine} started late, as the mixer counted ({late}): the machine held a frame, not the stop")
    if report.get("intervals", 0) < 12:
        failures.append(f"too few onsets measured: {report.get('intervals')}")

for f in failures:
    print("FAIL:", f)
if failures:
    print(f"the trace and the stream are in {tmp}")
    sys.exit(1)
shutil.rmtree(tmp, ignore_errors=True)
