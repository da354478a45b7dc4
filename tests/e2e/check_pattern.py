#!/usr/bin/env python3
"""Runs the pattern script headless and checks the trace's plays frame by frame."""
import json
import os
import subprocess
import sys
import tempfile

stepbeat, script = sys.argv[1], sys.argv[2]
# frame -> sounds started. Loop 1 starts at frame 50 with loop end 1280, cut to 1248
# at frame 64, so loop 2 starts at 128 and every loop after it is 78 frames.
expected = {}
for start in (50, 128, 206, 284):
    expected.setdefault(start + 4, []).append("snd3")     # obj1 at 64
    expected.setdefault(start + 21, []).append("snd35")   # obj43 nudged to 336
    expected.setdefault(start + 36, []).append("snd4")    # obj25 at 576
frames = 330
expected = {f: v for f, v in expected.items() if f < frames}

with tempfile.TemporaryDirectory() as tmp:
    trace = os.path.join(tmp, "t.jsonl")
    subprocess.run([stepbeat, "--headless", "--frames", str(frames), "--script", script,
                    "--trace", trace, "--data", os.path.join(tmp, "data")], check=True)
    with open(trace) as f:
        lines = [json.loads(l) for l in f]

failures = []
if len(lines) != frames:
    failures.append(f"{len(lines)} trace lines, expected {frames}")
for line in lines:
    f = line["frame"]
    want = expected.get(f, [])
    if line["plays"] != want:
        failures.append(f"frame {f}: plays {line['plays']}, expected {want}")
last = lines[-1]["state"]
for key, want in {"ending": 1248, "speede": 39, "frame_rate": 35, "speedb": 6, "movingb": 320 + 16,
                  "moving": 0, "r1": 1, "r25": 1, "r43": 1}.items():
    if last[key] != want:
        failures.append(f"final {key} = {last[key]}, expected {want}")
rates = [l["frame_rate"] for l in lines]
if rates[65] != 30 or rates[66] != 35:
    failures.append(f"frame rate around the tap: {rates[64:68]}")
x43 = [e["x"] for e in lines[61]["elements"] if e["kind"] == "obj43"]
if x43 != [336]:
    failures.append(f"obj43 at {x43} in frame 61")
for msg in failures:
    print("FAIL", msg)
print(f"{sum(len(v) for v in expected.values())} plays checked over {frames} frames")
sys.exit(1 if failures else 0)
