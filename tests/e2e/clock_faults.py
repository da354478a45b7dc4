#!/usr/bin/env python3
"""The process stopped for 2 s (SIGSTOP, then SIGCONT) while the window app plays.

usage: clock_faults.py STEPBEAT ONSETS_PY

Without an audio device the loop runs on the wall clock: it must resynchronise once
and not run the missed frames in a burst. With SDL's disk audio device the audio clock
stops with the process: every onset before and after the stop must still lie exactly
one step apart. Runs with SDL's dummy video driver; no display needed.
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

stepbeat, onsets_py = os.path.abspath(sys.argv[1]), sys.argv[2]
tmp = tempfile.mkdtemp()
failures = []


def run(audio_env, seconds, stop_at):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", XDG_DATA_HOME=tmp + "/xdg", **audio_env)
    with open(tmp + "/steps.txt", "w") as f:
        f.writelines(f"{50 + 2 * s} tap obj{s}\n" for s in range(1, 11))
    app = subprocess.Popen([stepbeat, "--script", tmp + "/steps.txt", "--seconds", str(seconds), "--stats",
                            "--data", tmp + "/data"], env=env, stderr=subprocess.PIPE, text=True)
    time.sleep(stop_at)
    app.send_signal(signal.SIGSTOP)
    time.sleep(2)
    app.send_signal(signal.SIGCONT)
    _, err = app.communicate(timeout=60)
    if app.returncode != 0:
        failures.append(f"exit {app.returncode}: {err}")
    m = re.search(r"frames (\d+), resyncs (\d+)", err)
    return (int(m.group(1)), int(m.group(2))) if m else (None, None), err


# No device: the loop's clock is the wall clock, which jumps 2 s.
(frames, resyncs), err = run({"SDL_AUDIODRIVER": "no-such-driver"}, 6, 2.0)
print(f"no device: {frames} frames, {resyncs} resyncs in 6 s with a 2 s stop")
if resyncs is None or resyncs < 1:
    failures.append(f"no resynchronisation after the stop: {err}")
# 30 fps for the 4 s that ran, fewer in a slow sanitizer build; the stop's 2 s are skipped,
# not caught up in a burst.
elif not 60 <= frames <= 135:
    failures.append(f"{frames} frames in 6 s with a 2 s stop: expected about 120, not a burst to 180")

# The disk device: its clock is the stream, which stops with the process.
# Track 1 plays snd3: a measuring click in the user's sound folder replaces it.
os.makedirs(tmp + "/data/sounds", exist_ok=True)
subprocess.run([sys.executable, onsets_py, "--write-click", tmp + "/data/sounds/snd3.wav"], check=True)
raw = tmp + "/out.raw"
(frames, resyncs), err = run({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw}, 7, 3.0)
report = json.loads(subprocess.run([sys.executable, onsets_py, raw, "--fps", "30", "--from", "2.5"],
                                   capture_output=True, text=True).stdout)
print(f"disk device: {frames} frames, {resyncs} resyncs; onsets: {json.dumps(report)}")
if report.get("gaps") != 0 or report.get("max_abs_deviation") is None or report["max_abs_deviation"] > 0:
    failures.append("the onsets around the stop are not exactly one step apart")
if report.get("intervals", 0) < 12:
    failures.append(f"too few onsets measured: {report.get('intervals')}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
