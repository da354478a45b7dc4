#!/usr/bin/env python3
"""A rhythm saved and loaded by hand, in the real window under Xvfb.

usage: window_save_slot.py STEPBEAT [SHOTS_DIR]   (run inside an X display: see the CMake test)

Lights three steps and shortens the loop, goes to the saves screen and holds slot 3 with
the mouse button down until the window's own trace shows that the slot opened its name
prompt, types a name with xdotool and presses Enter, goes back and resets the rhythm with
hold-to-reset, then taps slot 3 on the saves screen: the trace shows the rhythm back and
a screenshot of the sequencer shows the three steps lit. A second start of the app on the
same data shows the name on the slot. Each click is aimed at the element's place taken
from a headless trace and mapped through the window's letterbox. With SHOTS_DIR, the
window's screenshots are kept there (the prompt's card among them). Needs xdotool and
ImageMagick (import, convert).
"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import element_boxes, screen_centre, trace_lines  # noqa: E402

stepbeat = os.path.abspath(sys.argv[1])
shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
tmp = tempfile.mkdtemp()
env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software", XDG_DATA_HOME=tmp + "/xdg")
os.makedirs(env["XDG_DATA_HOME"])
data = tmp + "/data"
NAME = "Night #1 groove"
LIT = ["obj1", "obj23", "obj45"]


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, env=env, **kw).stdout


# Where everything stands, from the app itself: the touch boxes of a headless trace.
boxes = element_boxes(stepbeat, env, tmp)


def centre(kind):
    return screen_centre(boxes, kind)


asan = os.environ.get("STEPBEAT_WINDOW_ASAN_OPTIONS")
app_env = dict(env, **({"ASAN_OPTIONS": asan} if asan else {}))
failures = []


class Window:
    """The app in a window, with its own trace to wait on."""

    def __init__(self, trace):
        self.trace = trace
        self.app = subprocess.Popen([stepbeat, "--seconds", "120", "--trace", trace, "--data", data], env=app_env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.wid = run("timeout", "30", "xdotool", "search", "--sync", "--name", "^stepbeat$").split()[0]
        geo = dict(l.split("=") for l in run("xdotool", "getwindowgeometry", "--shell", self.wid).split())
        self.w, self.h = int(geo["WIDTH"]), int(geo["HEIGHT"])
        self.scale = min(self.w / 1280, self.h / 720)
        self.ox, self.oy = (self.w - 1280 * self.scale) / 2, (self.h - 720 * self.scale) / 2
        self.ads_closed = 0

    def wait_for(self, what, test, seconds=40):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if os.path.exists(self.trace):
                lines = trace_lines(self.trace)
                if lines and test(lines[-1]):
                    return lines[-1]
            time.sleep(0.05)
        raise SystemExit(f"FAIL: the window never showed {what}")

    def point(self, kind):
        x, y = centre(kind)
        return str(round(self.ox + x * self.scale)), str(round(self.oy + y * self.scale))

    def close_ads(self):
        # The first frame of the sequencer and every fifth counted tap put a full-screen
        # advertisement over everything; a user closes it (Escape) and goes on.
        shows = sum(l["platform"].count("ads.show") for l in trace_lines(self.trace))
        while self.ads_closed < shows:
            time.sleep(0.1)
            run("xdotool", "key", "--window", self.wid, "Escape")
            self.ads_closed += 1

    def click(self, kind):
        self.close_ads()
        run("xdotool", "mousemove", "--window", self.wid, *self.point(kind), "click", "1")

    def press(self, kind):
        self.close_ads()
        run("xdotool", "mousemove", "--window", self.wid, *self.point(kind), "mousedown", "1")

    def release(self):
        run("xdotool", "mouseup", "1")

    def screenshot(self, name):
        run("import", "-window", self.wid, tmp + "/raw.png")
        crop = "%dx%d+%d+%d" % (round(1280 * self.scale), round(720 * self.scale), round(self.ox), round(self.oy))
        out = tmp + "/" + name
        run("convert", tmp + "/raw.png", "-crop", crop, "+repage", "-resize", "1280x720!", out)
        if shots:
            run("cp", out, shots)
        return out

    def quit(self):
        # Ctrl+Q quits; Escape only closes what is open.
        run("xdotool", "key", "--window", self.wid, "ctrl+q")
        self.app.wait(timeout=30)
        if self.app.returncode != 0:
            failures.append(f"the app exited with {self.app.returncode}: {self.app.stdout.read()}")


def element(line, kind):
    return next(e for e in line["elements"] if e["kind"] == kind)


def mean_brightness(png, kind):
    l, t, r, b = boxes[kind]
    return float(run("convert", png, "-crop", "%dx%d+%d+%d" % (r - l - 16, b - t - 16, l + 8, t + 8), "+repage",
                     "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"))


win = Window(tmp + "/first.jsonl")
try:
    win.wait_for("the sequencer screen", lambda l: l["world"] == "main_r" and l["frame"] > 55)
    for kind in LIT:
        win.click(kind)
        flag = "r" + kind[3:]
        win.wait_for(f"{kind} on", lambda l: l["state"][flag] == 1)
    win.click("end_plus")
    win.wait_for("a shorter loop", lambda l: l["state"]["ending"] == 1248)
    win.click("goto_training_o")
    win.wait_for("the saves screen", lambda l: l["camera_x"] == 3840)

    # 1. Hold slot 3 until it opens its prompt (the window's backends log no platform
    # calls: the slot's msg says it), with bells.
    win.press("save3_o")
    win.wait_for("slot 3's prompt", lambda l: element(l, "save3_o")["vars"]["msg"] != -1, seconds=10)
    win.release()
    lines = [l for l in trace_lines(win.trace) if l["world"] == "main_r"]
    opened = next(l for l in lines if element(l, "save3_o")["vars"]["msg"] != -1)
    held = [l for l in lines if element(l, "save3_o")["vars"]["hold"] == 1]
    if not held or opened["frame"] != held[0]["frame"] + 1:
        failures.append("the prompt did not open in the frame after the hold reached 1")
    if "bells" not in opened["plays"]:
        failures.append(f"no bells when the prompt opened: {opened['plays']}")
    time.sleep(0.3)
    win.screenshot("prompt_open.png")

    # 2. A name typed into the prompt, Enter.
    run("xdotool", "type", "--delay", "30", NAME)
    time.sleep(0.2)
    win.screenshot("prompt_typed.png")
    run("xdotool", "key", "Return")
    win.wait_for("the new name", lambda l: l["state"]["save3"] == NAME)
    win.wait_for("the saved card", lambda l: element(l, "save3_o")["image"] == "slot_full")
    if not os.path.exists(data + "/save3.ini"):
        failures.append("no save3.ini after the save")

    # 3. Back to the sequencer, and reset.
    win.click("go_to_main_o")
    win.wait_for("the sequencer screen", lambda l: l["camera_x"] == 0)
    win.press("hold_to_reset")
    win.wait_for("the reset", lambda l: all(l["state"]["r" + k[3:]] == 0 for k in LIT) and l["state"]["ending"] == 1280)
    win.release()

    # 4. The saves screen, a tap on slot 3: the rhythm comes back.
    win.click("goto_training_o")
    win.wait_for("the saves screen", lambda l: l["camera_x"] == 3840)
    win.screenshot("saves_after_save.png")
    win.click("save3_o")
    back = win.wait_for("the rhythm back", lambda l: all(l["state"]["r" + k[3:]] == 1 for k in LIT) and
                        all(element(l, k)["image"] == "sprt1" for k in LIT))
    if back["state"]["ending"] != 1248 or element(back, "object36")["x"] != 1248:
        failures.append(f"the loop end came back as {back['state']['ending']}")
    win.click("go_to_main_o")
    win.wait_for("the sequencer screen", lambda l: l["camera_x"] == 0)
    time.sleep(0.5)  # the overlay fades in 10 frames
    seq = win.screenshot("sequencer_loaded.png")
    for kind in LIT + ["obj2", "obj24"]:
        lit, bright = kind in LIT, mean_brightness(seq, kind)
        print(f"{kind}: mean brightness {bright:.3f}")
        if lit != (bright > 0.3):
            failures.append(f"{kind} looks {'unlit' if lit else 'lit'} in the window ({bright:.3f})")
    win.quit()
finally:
    if win.app.poll() is None:
        win.app.kill()

# A new start on the same data: the slot has its name again.
win = Window(tmp + "/second.jsonl")
try:
    line = win.wait_for("the sequencer screen", lambda l: l["world"] == "main_r" and l["frame"] > 55)
    shown = [t for t in line["texts"] if t[0] == 4480 and t[1] == 367]
    if shown != [[4480, 367, NAME.replace("#", "\n")]]:
        failures.append(f"slot 3 shows {shown} after a restart")
    if line["state"]["save3"] != NAME:
        failures.append(f"save3 is {line['state']['save3']!r} after a restart")
    win.click("goto_training_o")
    win.wait_for("the saves screen", lambda l: l["camera_x"] == 3840)
    time.sleep(0.5)
    win.screenshot("saves_restarted.png")
    win.quit()
finally:
    if win.app.poll() is None:
        win.app.kill()

for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print(f"ok: slot 3 saved as {NAME!r} by a hold and the keyboard, loaded back after a reset, named after a restart")
