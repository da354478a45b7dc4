"""What the window tests share: reading a trace, and where the app's elements stand."""
import json
import subprocess

SCREENS = (0, 2560, 3840)  # the camera's positions: sequencer, sounds, saves


def trace_lines(path):
    """The trace's complete lines (a line being written is left out)."""
    with open(path) as f:
        return [json.loads(l) for l in f.read().splitlines() if l.endswith("}")]


def element_boxes(stepbeat, env, workdir):
    """Every element's touch box, from a headless trace of the sequencer's first frames."""
    subprocess.run([stepbeat, "--headless", "--frames", "56", "--trace", workdir + "/places.jsonl", "--data",
                    workdir + "/d0"], check=True, capture_output=True, env=env)
    return {e["kind"]: e["box"] for e in trace_lines(workdir + "/places.jsonl")[55]["elements"]}


def screen_centre(boxes, kind):
    """The middle of an element's box on the screen whose range holds it."""
    l, t, r, b = boxes[kind]
    camera = max(c for c in SCREENS if c <= l)
    return (l + r) / 2 - camera, (t + b) / 2
