#!/usr/bin/env python3
"""A user's own sound in the real window under Xvfb: a file dropped on it replaces a sound.

usage: window_own_sound.py STEPBEAT XLIB_PYTHON   (run inside an X display: see the CMake test)

The window's script pauses the loop, goes to the sound screen, taps drum1 (snd3) and
"Use my own sound"; once the trace shows the request, a real XDND drop (xdnd_drop.py, a
drag source of its own, run by XLIB_PYTHON, a Python with python3-xlib) drops a WAV of a
square wave on the window. Then: the trace lists the outcome and the screen says so; the
file is in <data>/sounds as snd3.wav byte for byte; a click on drum1 plays it, heard in
SDL's disk audio output as the square wave through the mixer's gain. A text file named
.wav dropped next is refused with one reason and changes nothing; "Built-in sound" then
removes the file. Every wait is on the window's own trace. Needs xdotool.
"""
import os
import struct
import subprocess
import sys
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import (element_boxes, evidence_dir, keep_or_remove, screen_centre, trace_lines,  # noqa: E402
                            wait_on_trace, window_id)

stepbeat = os.path.abspath(sys.argv[1])
xlib_python = sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
tmp = evidence_dir("window_own_sound")
env = dict(os.environ, SDL_RENDER_DRIVER="software", XDG_DATA_HOME=tmp + "/xdg")
os.makedirs(env["XDG_DATA_HOME"])
data, trace, raw = tmp + "/data", tmp + "/window.jsonl", tmp + "/audio.raw"
failures = []
GAIN, LEVEL, HALF = 0.7, 0.5, 50  # the mixer's gain; the square's level and half period
SQUARE = 0.5  # seconds: 24000 samples at 48 kHz


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


# 0.5 s of a square wave at 48 kHz, 16-bit: ±0.5 is exact in 16 bits (16384 / 32768).
square = tmp + "/My Square.wav"
with wave.open(square, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<h", 16384 if (i // HALF) % 2 == 0 else -16384)
                           for i in range(round(SQUARE * 48000))))
notes = tmp + "/notes.wav"
with open(notes, "w") as f:
    f.write("not a sound at all\n")

boxes = element_boxes(stepbeat, env, tmp)
with open(tmp + "/steps.txt", "w") as f:
    f.write("52 tap stop_play_o\n56 tap go_to_snd_room\n62 tap snd3_o\n68 tap own_sound_o\n")
asan = os.environ.get("STEPBEAT_WINDOW_ASAN_OPTIONS")
app_env = dict(env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw, **({"ASAN_OPTIONS": asan} if asan else {}))
app = subprocess.Popen([stepbeat, "--seconds", "150", "--trace", trace, "--data", data, "--script", tmp + "/steps.txt"],
                       env=app_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def wait_for(what, test, seconds=60):
    return wait_on_trace(app, trace, what, test, tmp, seconds)


def called(call):
    return lambda ls: any(call in l["platform"] for l in ls)


def shows(text):
    return lambda ls: any(t[2] == text for t in ls[-1]["texts"])


def drop(path):
    r = subprocess.run([xlib_python, os.path.join(here, "xdnd_drop.py"), wid, path], capture_output=True, text=True,
                       env=env, timeout=60)
    check(r.returncode == 0, f"the window took the drop of {os.path.basename(path)} ({r.stderr.strip()})")


def built_in_seconds(sound):
    """How long a built-in sound lasts: its file where the app takes it from."""
    for assets in ("assets", "../share/stepbeat/assets"):
        path = os.path.join(os.path.dirname(stepbeat), assets, "sounds", sound + ".wav")
        if os.path.exists(path):
            with wave.open(path) as w:
                return w.getnframes() / w.getframerate()
    raise SystemExit(f"FAIL: no built-in {sound}.wav beside {stepbeat}")


def square_samples():
    """Left-channel samples of the disk output at the square's level through the gain."""
    with open(raw, "rb") as f:
        b = f.read()
    n = len(b) // 8
    left = struct.unpack("<%df" % (2 * n), b[: 8 * n])[0::2]
    want = GAIN * LEVEL
    # Within 2e-3: the tails of sounds played earlier still ring faintly under it.
    return sum(1 for v in left if abs(abs(v) - want) < 2e-3)


try:
    wid = window_id(app, trace, env, tmp)
    geo = dict(l.split("=") for l in subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], check=True,
                                                   capture_output=True, text=True, env=env).stdout.split())
    scale = min(int(geo["WIDTH"]) / 1280, int(geo["HEIGHT"]) / 720)
    ox, oy = (int(geo["WIDTH"]) - 1280 * scale) / 2, (int(geo["HEIGHT"]) - 720 * scale) / 2

    def click(kind):
        x, y = screen_centre(boxes, kind)
        subprocess.run(["xdotool", "mousemove", "--window", wid, str(round(ox + x * scale)), str(round(oy + y * scale)),
                        "click", "1"], check=True, capture_output=True, env=env)

    lines = wait_for("the request for drum1", called("own_sound.request snd3"))
    # The sequencer's first frame put a full-screen advertisement over everything (the
    # script's taps go to the app directly): closed by Escape, for the clicks below.
    if not any("ads.show" in l["platform"] for l in lines):
        raise SystemExit("FAIL: the sequencer's first frame asked for no advertisement")
    subprocess.run(["xdotool", "key", "--window", wid, "Escape"], check=True, capture_output=True, env=env)
    wait_for("what to do", shows("drum1: drop a sound file on the window"))
    # The built-in drum1 the script's tap played rings out first, so that the square is
    # heard alone: as many frames after its play as the app's own file of it lasts, and
    # a few for the output's latency.
    drum = next(l["frame"] for l in lines if "snd3" in l["plays"])
    rings = built_in_seconds("snd3") + 0.25
    wait_for("drum1 rung out", lambda ls: ls[-1]["frame"] > drum + rings * ls[-1]["frame_rate"])
    before = square_samples()
    check(before < 200, f"hardly anything like the square in the output before the drop ({before} samples)")
    drop(square)
    lines = wait_for("the outcome", called("own_sound.own snd3 My Square.wav"))
    wait_for("the outcome told", shows("drum1 now plays your sound\nMy Square.wav"))
    copied = data + "/sounds/snd3.wav"
    check(os.path.exists(copied) and open(copied, "rb").read() == open(square, "rb").read(),
          "the file is in the sound folder as snd3.wav, byte for byte")
    check(sorted(os.listdir(data + "/sounds")) == ["snd3.wav"], f"nothing else there ({os.listdir(data + '/sounds')})")
    # A click on drum1 previews it: the square, through the mixer.
    played_from = lines[-1]["frame"]
    click("snd3_o")
    lines = wait_for("drum1 played", lambda ls: any("snd3" in l["plays"] and l["frame"] > played_from for l in ls))
    at = next(l["frame"] for l in lines if "snd3" in l["plays"] and l["frame"] > played_from)
    # The sound lasts 0.5 s: as many frames later, and a few for the output's latency, it
    # has been mixed; the disk driver's file then holds it, once its writes are through.
    wait_for("the square played through", lambda ls: ls[-1]["frame"] > at + (SQUARE + 0.25) * ls[-1]["frame_rate"])
    deadline = time.time() + 30
    while (heard := square_samples()) < 23900 and time.time() < deadline:
        time.sleep(0.2)
    check(heard >= 23900, f"the square is heard in the output ({heard} of its 24000 samples at ±{GAIN * LEVEL})")

    # A file that is no sound: refused, said once, nothing changed.
    n = len(trace_lines(trace))
    click("own_sound_o")
    wait_for("a second request", lambda ls: any("own_sound.request snd3" in l["platform"] for l in ls[n - 1:]))
    drop(notes)
    wait_for("the refusal", called("own_sound.refused snd3 notes.wav: it is not a sound file stepbeat can read"))
    wait_for("the refusal told", shows("notes.wav is not used:\nit is not a sound file stepbeat can read"))
    check(open(copied, "rb").read() == open(square, "rb").read(), "the user's sound is still the square")

    click("builtin_sound_o")
    wait_for("the built-in sound back", called("own_sound.builtin snd3"))
    check(os.listdir(data + "/sounds") == [], f"the sound folder is empty again ({os.listdir(data + '/sounds')})")
    subprocess.run(["xdotool", "key", "--window", wid, "ctrl+q"], capture_output=True, env=env)
    app.wait(timeout=60)
    check(app.returncode == 0, f"Ctrl+Q quits with status 0 ({app.returncode})")
finally:
    if app.poll() is None:
        app.kill()
    print(app.stdout.read() if app.stdout else "")
    keep_or_remove(tmp, bool(failures))
if failures:
    sys.exit(1)
