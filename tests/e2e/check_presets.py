#!/usr/bin/env python3
"""Loads each built-in rhythm by a tap in a headless run and checks its trace over two loops.

usage: check_presets.py STEPBEAT

For each preset, a script taps its button in frame 52; the restart stage runs in frame
54, where the playhead compares 0. The trace must show the preset's rhythm from then on
(flags, cells' x, loop end, sounds with their labels, frame rate, tempo level) and the
sounds in exactly the frames its cells stand at, x / 16 frames into each loop.
"""
import json
import os
import subprocess
import sys
import tempfile

PRESS = 52
RESTART = PRESS + 2

# kind: steps on, cells moved (id: x), loop end, (index, label) per track, frame rate,
# tempo level, frames a loop lasts.
PRESETS = {
    "choby_o": ([1, 2, 3, 5, 24, 27, 28], {2: 208, 3: 352, 5: 624, 24: 480, 27: 816, 28: 1024}, 1102,
                [(2, "drum1"), (3, "drum2"), (34, "eff1")], 30, 5, 69),
    "rock_o": ([1, 2, 3, 4, 5, 6, 7, 8, 23, 27, 41, 44, 45], {}, 1024,
               [(35, "hihat"), (47, "snare"), (37, "kick1")], 30, 5, 64),
    "house_o": ([3, 7, 22, 24, 26, 28, 41, 43, 45, 47], {}, 1024, [(30, "clap4"), (43, "kick7"), (37, "kick1")],
                30, 5, 64),
    "balady_o": ([1, 3, 22], {}, 512, [(23, "tamb3"), (22, "tamb2"), (34, "eff1")], 35, 6, 32),
    "zafa": ([1, 5, 22, 23, 24, 25, 27, 28, 42, 43, 44, 45, 47, 48],
             {5: 672, 22: 208, 23: 288, 24: 368, 25: 512, 27: 816, 42: 208, 43: 288, 44: 368, 45: 512, 47: 816},
             1210, [(23, "tamb3"), (21, "tamb1"), (11, "shik1")], 30, 5, 76),
}
IDS = [20 * t + s for t in range(3) for s in range(1, 11)]


def default_x(step_id):
    return 64 + 128 * ((step_id - 1) % 20)


def check(stepbeat, kind, tmp):
    on, moved, ending, sounds, rate, level, loop = PRESETS[kind]
    frames = RESTART + 2 * loop
    script = os.path.join(tmp, kind + ".script")
    trace = os.path.join(tmp, kind + ".jsonl")
    with open(script, "w") as f:
        f.write(f"{PRESS} tap {kind}\n")
    subprocess.run([stepbeat, "--headless", "--frames", str(frames), "--script", script, "--trace", trace,
                    "--data", os.path.join(tmp, "data-" + kind)], check=True)
    with open(trace) as f:
        lines = [json.loads(l) for l in f]
    faults = []
    if len(lines) != frames:
        return [f"{len(lines)} trace lines, expected {frames}"]

    first = lines[RESTART]
    state = first["state"]
    x = {e["kind"]: e["x"] for e in first["elements"]}
    for i in IDS:
        if state[f"r{i}"] != (1 if i in on else 0):
            faults.append(f"r{i} = {state[f'r{i}']}")
        if x[f"obj{i}"] != moved.get(i, default_x(i)):
            faults.append(f"obj{i} at {x[f'obj{i}']}")
    want = {"ending": ending, "frame_rate": rate, "speedb": level}
    for t, (index, label) in enumerate(sounds, 1):
        want[f"sndd{t}"], want[f"snddb{t}"] = index, label
    for key, value in want.items():
        if state[key] != value:
            faults.append(f"{key} = {state[key]!r}, expected {value!r}")
    if x["player_o"] != 16:
        faults.append(f"the playhead at {x['player_o']} after the restart stage")
    rates = [l["frame_rate"] for l in lines[PRESS - 1:RESTART + 1]]
    if rates != [30, 30, 30, rate]:
        faults.append(f"frame rates around the load: {rates}")

    expected = {}
    for n in range(2):
        for i in on:
            f = RESTART + moved.get(i, default_x(i)) // 16 + n * loop
            expected.setdefault(f, []).append(f"snd{sounds[(i - 1) // 20][0] + 1}")
    for line in lines[RESTART:]:
        got, wanted = sorted(line["plays"]), sorted(expected.get(line["frame"], []))
        if got != wanted:
            faults.append(f"frame {line['frame']}: plays {got}, expected {wanted}")
    return faults


def main(stepbeat):
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for kind in PRESETS:
            faults = check(stepbeat, kind, tmp)
            for msg in faults:
                print("FAIL", kind, msg)
            failed |= bool(faults)
            if not faults:
                print(f"{kind}: rhythm and two loops of {PRESETS[kind][6]} frames as expected")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
