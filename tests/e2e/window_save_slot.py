#!/usr/bin/env python3
"""A rhythm saved and loaded by hand, in the real window under Xvfb, and the name prompt's look.

usage: window_save_slot.py STEPBEAT SIZE [SHOTS_DIR]
       window_save_slot.py STEPBEAT --load-back
(run inside an X display: the CMake tests run each case with a display of its own, side by side)

Every session that saves plays at the fastest tempo (the window's script taps TEMPO + five
times under the card the sequencer opens with: a hold and every wait are counted in
frames, so the fastest tempo is the shortest wait), lights three steps and shortens the
loop, goes to the saves screen and holds slot 3 with the mouse button down until the
window's own trace shows that the slot opened its name prompt (in the frame after the hold
reached 1, with bells), types a name with xdotool and presses Enter; holds slot 4, types
and presses Escape: slot 3 is saved, slot 4 is not.

With SIZE (the world's own, 1280x720, or another shape letterboxed, such as 960x600 at
three quarters) the window's pixels at three moments, the prompt open with the name typed,
the saves screen after Enter and after Escape, are compared, the letterbox bars included,
with those of the same session in a window that draws every frame whole
(STEPBEAT_REDRAW=all), run at the same time in an X display of its own: the window
redraws only what changed, and must show the same.

With --load-back (at 1280x720) the session then goes back and resets the rhythm with
hold-to-reset, taps slot 3 on the saves screen: the trace shows the rhythm back and a
screenshot of the sequencer shows the three steps lit; and a second start of the app on
the same data (in a display of its own, once the save is on disk, while the first goes on)
shows the name on the slot. Each click is aimed at the element's place taken from a
headless trace and mapped through the window's letterbox. Every wait is on the window's
trace, never on the clock. On a failure the pictures (got, wanted, their difference) and
the traces stay in the test's own temporary directory, which is named. With SHOTS_DIR, the
pictures of the three moments are kept there (SIZE-MOMENT.png, and SIZE-MOMENT-whole.png
drawn whole), the world-sized prompt also as name-prompt.png, the README's picture. Needs
xdotool and ImageMagick (import, convert).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_support import (FASTEST_RATE, FASTEST_TEMPO, Trace, element_boxes, own_display, screen_centre,  # noqa: E402
                            window_id)

args = sys.argv[1:]
if len(args) not in (2, 3) or (args[1] == "--load-back" and len(args) != 2):
    sys.exit("usage: window_save_slot.py STEPBEAT SIZE [SHOTS_DIR] | STEPBEAT --load-back")
stepbeat = os.path.abspath(args[0])
load_back = args[1] == "--load-back"
SIZE = "1280x720" if load_back else args[1]
shots = os.path.abspath(args[2]) if len(args) > 2 else None
tmp = tempfile.mkdtemp(prefix=f"window_save_slot-{SIZE}-")
env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software", XDG_DATA_HOME=tmp + "/xdg")
os.makedirs(env["XDG_DATA_HOME"])
NAME = "Night #1 groove"
LIT = ["obj1", "obj23", "obj45"]
FASTEST = tmp + "/fastest.txt"
with open(FASTEST, "w") as f:
    f.write(FASTEST_TEMPO)


def run(*args, env=env, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, env=env, **kw).stdout


# Where everything stands, from the app itself: the touch boxes of a headless trace.
boxes = element_boxes(stepbeat, env, tmp)


def centre(kind):
    return screen_centre(boxes, kind)


asan = os.environ.get("STEPBEAT_WINDOW_ASAN_OPTIONS")
failures = []


def fail(what):
    print("FAIL:", what)
    failures.append(what)


class Window:
    """The app in a window, with its own trace to wait on."""

    def __init__(self, name, size, data, whole=False, display=None, fastest=True):
        self.name = name
        self.data = data
        self.trace = f"{tmp}/{name}.jsonl"
        self.reader = Trace(self.trace)
        self.lines = self.reader.read
        # Its X display: the one the test runs in, or one of its own.
        self.env = dict(env, **({"DISPLAY": display} if display else {}))
        app_env = dict(self.env, **({"ASAN_OPTIONS": asan} if asan else {}))
        if whole:
            app_env["STEPBEAT_REDRAW"] = "all"
        self.app = subprocess.Popen([stepbeat, "--seconds", "120", "--size", size, "--trace", self.trace,
                                     "--data", data] + (["--script", FASTEST] if fastest else []),
                                    env=app_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.wid = window_id(self.app, self.reader, self.env, tmp)
        geo = dict(l.split("=") for l in self.run("xdotool", "getwindowgeometry", "--shell", self.wid).split())
        self.w, self.h = int(geo["WIDTH"]), int(geo["HEIGHT"])
        if f"{self.w}x{self.h}" != size:
            raise SystemExit(f"FAIL: the window is {self.w}x{self.h}, not {size}")
        self.scale = min(self.w / 1280, self.h / 720)
        self.ox, self.oy = (self.w - 1280 * self.scale) / 2, (self.h - 720 * self.scale) / 2
        self.ads_closed = 0

    def run(self, *args):
        return run(*args, env=self.env)

    def wait_for(self, what, test, seconds=40):
        deadline = time.time() + seconds
        while time.time() < deadline:
            lines = self.lines()
            if lines and test(lines[-1]):
                return lines[-1]
            if self.app.poll() is not None:
                break
            time.sleep(0.02)
        raise SystemExit(f"FAIL: the {self.name} window never showed {what} (trace: {self.trace})")

    def frames_later(self, n=3):
        """Waits until n more frames are drawn: input sent before now has been taken and shown."""
        now = self.lines()[-1]["frame"]
        return self.wait_for(f"frame {now + n}", lambda l: l["frame"] >= now + n)

    def point(self, kind):
        x, y = centre(kind)
        return str(round(self.ox + x * self.scale)), str(round(self.oy + y * self.scale))

    def close_ads(self):
        # The first frame of the sequencer and every fifth counted tap put a full-screen
        # advertisement over everything; a user closes it (Escape) and goes on. The
        # trace's line is written after the frame that put it up.
        shows = sum(l["platform"].count("ads.show") for l in self.lines())
        while self.ads_closed < shows:
            self.run("xdotool", "key", "--window", self.wid, "Escape")
            self.ads_closed += 1

    def click(self, kind):
        self.close_ads()
        self.run("xdotool", "mousemove", "--window", self.wid, *self.point(kind), "click", "1")

    def press(self, kind):
        self.close_ads()
        self.run("xdotool", "mousemove", "--window", self.wid, *self.point(kind), "mousedown", "1")

    def release(self):
        self.run("xdotool", "mouseup", "1")

    def type(self, text):
        self.run("xdotool", "type", "--delay", "30", text)

    def key(self, name):
        self.run("xdotool", "key", name)

    def grab(self, name):
        """The whole window's pixels, the letterbox bars included."""
        out = f"{tmp}/{self.name}-{name}.png"
        self.run("import", "-window", self.wid, out)
        return out

    def screenshot(self, name):
        """The view alone, as the world's 1280 x 720."""
        raw = self.grab(name + "-raw")
        crop = "%dx%d+%d+%d" % (round(1280 * self.scale), round(720 * self.scale), round(self.ox), round(self.oy))
        out = f"{tmp}/{self.name}-{name}.png"
        run("convert", raw, "-crop", crop, "+repage", "-resize", "1280x720!", out)
        return out

    def hold_until_prompt(self, kind):
        """Holds a slot until the trace shows that it asked for a name, and lets go."""
        self.press(kind)
        line = self.wait_for(f"{kind}'s prompt", lambda l: element(l, kind)["vars"]["msg"] != -1, seconds=10)
        self.release()
        return line

    def quit(self):
        # Ctrl+Q quits, whatever is open; Escape only closes what is open.
        subprocess.run(["xdotool", "key", "--window", self.wid, "ctrl+q"], capture_output=True, env=self.env)
        self.app.wait(timeout=30)
        if self.app.returncode != 0:
            fail(f"the {self.name} window exited with {self.app.returncode}: {self.app.stdout.read()}")

    def kill(self):
        if self.app.poll() is None:
            self.app.kill()
            self.app.wait()


def element(line, kind):
    return next(e for e in line["elements"] if e["kind"] == kind)


def mean_brightness(png, kind):
    l, t, r, b = boxes[kind]
    return float(run("convert", png, "-crop", "%dx%d+%d+%d" % (r - l - 16, b - t - 16, l + 8, t + 8), "+repage",
                     "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"))


_pixels = {}


def pixels(png):
    """A picture's size and pixels (PPM), read once."""
    if png not in _pixels:
        _pixels[png] = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], check=True, capture_output=True,
                                      env=env).stdout
    return _pixels[png]


def difference(got, want):
    """How many pixels differ by more than a level of rounding, and where (WxH+X+Y); the
    difference is kept beside the pictures. Pictures alike to the byte differ nowhere: one
    decoding each says so, sooner than the difference picture."""
    if pixels(got) == pixels(want):
        return 0, "0x0+0+0"
    diff = got[:-4] + "-diff.png"
    run("convert", got, want, "-compose", "difference", "-composite", "-separate", "-evaluate-sequence", "max",
        "-threshold", "1%", diff)
    count, box, w, h = run("convert", diff, "-format", "%[fx:round(mean*w*h)]|%@|%w|%h", "info:").split("|")
    # A picture that differs everywhere has nothing to trim.
    return int(count), (f"{w}x{h}+0+0" if int(count) and box.startswith("0x0") else box)


def compare(what, win, name, wants):
    """The window's pixels at this moment against the whole-frame window's (any of them:
    a blinking caret is in one of two phases)."""
    for attempt in range(3):
        got = win.grab(f"{name}-{attempt}")
        found = [difference(got, want) + (want,) for want in wants]
        count, box, want = min(found)
        if count == 0:
            print(f"ok: {what}: the window shows what drawing each frame whole shows")
            return got
        # Once more a few frames on, in case the picture caught a change half drawn.
        win.frames_later(2)
    fail(f"{what}: {count} pixels differ from the whole-frame window's, within {box} "
         f"(got {got}, wanted {want}, difference {got[:-4]}-diff.png)")
    return got


def both_phases(win, name):
    """The window's pictures while a caret blinks twice a second: one of each phase,
    taken a varying number of frames apart so the pictures never keep step with the blink."""
    first = win.grab(f"{name}-0")
    for attempt, frames in enumerate([4, 7, 5, 11, 3, 8, 6, 13, 4, 9, 5, 10], start=1):
        win.frames_later(frames)
        other = win.grab(f"{name}-{attempt}")
        if difference(other, first)[0]:
            return [first, other]
    fail(f"{win.name}: the caret never blinked ({first})")
    return [first]


def prompt_moments(win, refs=None, pictures_taken=True, hand_over=None):
    """Saves slot 3 by a hold, a typed name and Enter, then cancels slot 4's prompt with
    Escape. The pictures of the prompt open, after Enter and after Escape: taken (refs None,
    each handed over as it is taken when hand_over is a Pictures) or compared with refs (a
    Pictures, filled by the whole-frame window as it goes); none when pictures_taken is false."""
    pictures = {}
    size = f"{win.w}x{win.h}"

    def moment(key, what, blinks=False):
        if not pictures_taken:
            return
        if refs is None:
            pictures[key] = both_phases(win, key) if blinks else [win.grab(key)]
            if hand_over:
                hand_over.put({key: pictures[key]})
        else:
            pictures[key] = compare(f"{size}: {what}", win, key, refs.wait(key))

    win.wait_for("the sequencer screen at the fastest tempo",
                 lambda l: l["world"] == "main_r" and l["frame_rate"] == FASTEST_RATE)
    for kind in LIT:
        win.click(kind)
        flag = "r" + kind[3:]
        win.wait_for(f"{kind} on", lambda l: l["state"][flag] == 1)
    win.click("end_plus")
    win.wait_for("a shorter loop", lambda l: l["state"]["ending"] == 1248)
    win.click("goto_training_o")
    win.wait_for("the saves screen", lambda l: l["camera_x"] == 3840)

    # 1. Hold slot 3 until it opens its prompt (the window's backends log no platform
    # calls: the slot's msg says it), with bells; a name typed, Enter.
    win.hold_until_prompt("save3_o")
    win.frames_later()
    if refs is None:
        lines = [l for l in win.lines() if l["world"] == "main_r"]
        opened = next(l for l in lines if element(l, "save3_o")["vars"]["msg"] != -1)
        held = [l for l in lines if element(l, "save3_o")["vars"]["hold"] == 1]
        if not held or opened["frame"] != held[0]["frame"] + 1:
            fail("the prompt did not open in the frame after the hold reached 1")
        if "bells" not in opened["plays"]:
            fail(f"no bells when the prompt opened: {opened['plays']}")
    win.type(NAME)
    win.frames_later()
    moment("prompt-typed", "the prompt open over the saves screen, a name typed", blinks=True)
    win.key("Return")
    win.wait_for("the new name", lambda l: l["state"]["save3"] == NAME)
    win.wait_for("the saved card", lambda l: element(l, "save3_o")["image"] == "slot_full")
    win.frames_later()
    moment("after-enter", "the saves screen after Enter")

    # 2. Slot 4's prompt, something typed, Escape: nothing saved.
    win.hold_until_prompt("save4_o")
    win.type("lost")
    win.frames_later()
    win.key("Escape")
    win.frames_later()
    moment("after-escape", "the saves screen after Escape")
    line = win.lines()[-1]
    if line["state"]["save4"] != "Save4" or os.path.exists(win.data + "/save4.ini"):
        fail(f"{size}: the cancelled prompt saved slot 4 as {line['state']['save4']!r}")
    if not os.path.exists(win.data + "/save3.ini"):
        fail(f"{size}: no save3.ini after the save")
    return pictures


def restarted(data, display):
    """A new start on the same data, in a display of its own: the slot has its name again."""
    try:
        win = Window("restarted", SIZE, data, display=display, fastest=False)
        try:
            line = win.wait_for("the sequencer screen", lambda l: l["world"] == "main_r" and l["frame"] > 55)
            # The texts slot 3 draws on its card, but for its countdown.
            left, top, right, bottom = boxes["save3_o"]
            shown = [t[2] for t in line["texts"] if left <= t[0] <= right and top <= t[1] <= bottom and not t[2].isdigit()]
            if shown != [NAME.replace("#", "\n")]:
                fail(f"slot 3 shows {shown} after a restart")
            if line["state"]["save3"] != NAME:
                fail(f"save3 is {line['state']['save3']!r} after a restart")
            win.quit()
        finally:
            win.kill()
    except SystemExit as e:
        fail(str(e))


def load_back_session():
    """Saves by hand, then resets and loads slot 3 back; meanwhile the app starts again
    on the same data, once the save is on disk (nothing after it writes there)."""
    data = f"{tmp}/data-{SIZE}"
    win = Window(f"window-{SIZE}", SIZE, data)
    with own_display() as display:
        again = None
        try:
            prompt_moments(win, pictures_taken=False)
            again = threading.Thread(target=restarted, args=(data, display))
            again.start()
            go_back_and_load(win)
            win.quit()
        finally:
            win.kill()
            if again:
                again.join()


def go_back_and_load(win):
    """Back to the sequencer, a reset, slot 3 tapped: the rhythm back, lit in the window."""
    # 3. Back to the sequencer, and reset.
    win.click("go_to_main_o")
    win.wait_for("the sequencer screen", lambda l: l["camera_x"] == 0)
    win.press("hold_to_reset")
    win.wait_for("the reset", lambda l: all(l["state"]["r" + k[3:]] == 0 for k in LIT) and
                 l["state"]["ending"] == 1280)
    win.release()

    # 4. The saves screen, a tap on slot 3: the rhythm comes back.
    win.click("goto_training_o")
    win.wait_for("the saves screen", lambda l: l["camera_x"] == 3840)
    win.click("save3_o")
    back = win.wait_for("the rhythm back", lambda l: all(l["state"]["r" + k[3:]] == 1 for k in LIT) and
                        all(element(l, k)["image"] == "sprt1" for k in LIT))
    if back["state"]["ending"] != 1248 or element(back, "object36")["x"] != 1248:
        fail(f"the loop end came back as {back['state']['ending']}")
    win.click("go_to_main_o")
    win.wait_for("the sequencer screen", lambda l: l["camera_x"] == 0)
    win.frames_later(12)  # the overlay fades in 10 frames
    seq = win.screenshot("sequencer-loaded")
    for kind in LIT + ["obj2", "obj24"]:
        lit, bright = kind in LIT, mean_brightness(seq, kind)
        print(f"{kind}: mean brightness {bright:.3f}")
        if lit != (bright > 0.3):
            fail(f"{kind} looks {'unlit' if lit else 'lit'} in the window ({bright:.3f}, {seq})")


class Pictures:
    """The whole-frame window's pictures of each moment, handed over as they are taken."""

    def __init__(self):
        self.taken, self.ready, self.failed = {}, threading.Condition(), False

    def put(self, taken):
        with self.ready:
            self.taken.update(taken)
            self.ready.notify_all()

    def fail(self):
        with self.ready:
            self.failed = True
            self.ready.notify_all()

    def wait(self, key):
        with self.ready:
            self.ready.wait_for(lambda: key in self.taken or self.failed, timeout=120)
            if key not in self.taken:
                raise SystemExit(f"FAIL: the whole-frame window gave no picture of {key}")
            return self.taken[key]


def whole_session(size, refs, display):
    """The session drawn whole, in its own display; its pictures go to refs as they are taken."""
    try:
        ref = Window(f"whole-{size}", size, f"{tmp}/data-whole-{size}", whole=True, display=display)
        try:
            taken = prompt_moments(ref, pictures_taken=True, hand_over=refs)
            ref.quit()
        finally:
            ref.kill()
        for key, pngs in taken.items():
            mean = float(run("convert", pngs[0], "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"))
            print(f"{size}: {key}: mean brightness {mean:.3f} drawn whole")
            if mean < 0.05:
                fail(f"{size}: {key} is dark even drawn whole ({mean:.3f})")
    except SystemExit as e:
        fail(str(e))
    finally:
        refs.fail()


def pictures_session():
    """The prompt's moments at SIZE against the same session drawn whole, side by side."""
    size = SIZE
    refs = Pictures()
    with own_display() as display:
        whole = threading.Thread(target=whole_session, args=(size, refs, display))
        whole.start()
        try:
            win = Window(f"window-{size}", size, f"{tmp}/data-{size}")
            try:
                got = prompt_moments(win, refs)
                if shots:
                    for key in got:
                        shutil.copy(got[key], os.path.join(shots, f"{size}-{key}.png"))
                        shutil.copy(refs.wait(key)[0], os.path.join(shots, f"{size}-{key}-whole.png"))
                    if size == "1280x720":
                        shutil.copy(got["prompt-typed"], os.path.join(shots, "name-prompt.png"))
                win.quit()
            finally:
                win.kill()
        finally:
            whole.join()


try:
    load_back_session() if load_back else pictures_session()
except SystemExit as e:
    print(e)
    failures.append(str(e))

if failures:
    print(f"the pictures and traces are in {tmp}")
    sys.exit(1)
shutil.rmtree(tmp, ignore_errors=True)
print(f"ok: slot 3 saved as {NAME!r} by a hold and the keyboard, "
      + (f"at {SIZE}, loaded back after a reset, named after a restart" if load_back else
         f"the prompt and the saves screen as drawn whole at {SIZE}"))
