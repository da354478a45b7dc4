#!/usr/bin/env python3
"""CPU and memory of the live app: the real window under Xvfb, the renderer the app picks
by itself, SDL's dummy audio driver (its callback still mixes every buffer), all 30 steps
on and the tempo at level 10 (55 frames per second) or another.

usage: bench/live_app.py BUILD_DIR [SECONDS] [WIDTHxHEIGHT] [LEVEL] [card|floor]   (default 20 s, 1280x720, 10)

A script taps the thirty cells on and the tempo to LEVEL (from 5) in the first 2.5 s; the
CPU time of the process (user + system, every thread) is read from /proc at 6 s and at
the end of the run, and divided by the wall time between: the share of one core. The peak
memory is the kernel's high-water mark of the process's resident set (VmHWM). The X
server's CPU time over the same span is given beside it: showing the window's pixels is
mostly its work. The process's share is then given thread by thread (the window's loop,
the audio device's callback). The app's
own --stats lines say which renderer it chose and how many frames it ran. A figure,
never a test.

The advertisement card that the sequencer's first frame puts up is closed with Escape in
the first seconds (xdotool's XTEST key presses, as a user closes it before playing: while
it is up it takes the pointer, so no hand could tap the cells); with "card" as the fifth
argument it stays up over the playing grid, as the script's taps alone leave it.

With "floor" the same is measured of BUILD_DIR/bench/window_floor instead: a window that
only moves one bar at the level's frame rate, by the same means (SDL's window pixels, the
two places handed to the display, a wait that takes the window's events, an audio device
of the app's format whose callback writes silence). It is what any window that shows a
moving playhead at that rate costs on this machine and display server, before the app
does anything.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
size = sys.argv[3] if len(sys.argv) > 3 else "1280x720"
level = int(sys.argv[4]) if len(sys.argv) > 4 else 10
card = len(sys.argv) > 5 and sys.argv[5] == "card"
floor = len(sys.argv) > 5 and sys.argv[5] == "floor"
binary = os.path.abspath(os.path.join(build, "stepbeat"))
w, h = (int(v) for v in size.split("x"))

if "DISPLAY" not in os.environ:
    os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {w + 40}x{h + 80}x24 -nolisten tcp",
                           sys.executable, *sys.argv])

ticks = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime


def thread_seconds(pid):
    """CPU seconds of each of the process's threads, by thread name."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                head, tail = f.read().rsplit(")", 1)
            fields = tail.split()
            name = head.split("(", 1)[1]
            out[name] = out.get(name, 0) + (int(fields[11]) + int(fields[12])) / ticks
        except (FileNotFoundError, ProcessLookupError):
            pass
    return out


def thread_wakeups(pid):
    """Context switches of each of the process's threads so far, by thread name: a thread
    that sleeps and wakes again switches once a wake-up."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                n = sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
            out[name] = out.get(name, 0) + n
        except (FileNotFoundError, ProcessLookupError):
            pass
    return out


def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def x_server():
    """The pid of the Xvfb serving this DISPLAY, or None."""
    number = os.environ.get("DISPLAY", "").lstrip(":").split(".")[0]
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if args and os.path.basename(args[0]) == b"Xvfb" and f":{number}".encode() in args:
            return int(pid)
    return None


server = x_server()
ids = [t * 20 + s for t in range(3) for s in range(1, 11)]
with tempfile.TemporaryDirectory() as tmp:
    script = os.path.join(tmp, "full.txt")
    with open(script, "w") as f:
        for i, step in enumerate(ids):
            f.write(f"{52 + 2 * i} tap obj{step}\n")
        for i in range(abs(level - 5)):  # from level 5
            f.write(f"{120 + 2 * i} tap {'spd_plus' if level > 5 else 'spd_minus'}\n")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=tmp)
    fps = 10 + 5 * (level - 1)
    command = [binary, "--script", script, "--seconds", str(seconds), "--stats", "--size", size, "--data",
               os.path.join(tmp, "data")]
    if floor:
        # As many presents a second as the app's window makes: its frames, and the
        # display's refreshes between them (60 Hz here) that fall half a refresh or more
        # before the next frame.
        between = sum(1 for k in range(1, 60) if k / 60 + 1 / 120 < 1 / fps)
        command = [os.path.abspath(os.path.join(build, "bench", "window_floor")), str(w), str(h),
                   str(fps * (1 + between)), str(seconds)]
    p = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    started = time.monotonic()
    if not card and not floor:
        # Escape closes the card and does nothing else: pressed every half second until
        # the measured span, the card is surely up for one of them.
        wid = subprocess.run(["xdotool", "search", "--sync", "--name", "^stepbeat$"], capture_output=True, text=True,
                             timeout=30).stdout.split()[0]
        subprocess.run(["xdotool", "mousemove", "--window", wid, "--sync", "640", "700"], timeout=30)
        while time.monotonic() - started < 5.5:
            subprocess.run(["xdotool", "key", "Escape"], timeout=30)
            time.sleep(0.5)
    time.sleep(max(0.0, 6 - (time.monotonic() - started)))
    c0, t0 = cpu_seconds(p.pid), time.monotonic()
    per0 = thread_seconds(p.pid)
    per1 = per0
    wake0 = thread_wakeups(p.pid)
    wake1 = wake0
    x0 = cpu_seconds(server) if server else 0
    peak, threads = 0.0, 0
    while True:
        time.sleep(0.25)
        try:
            c1, t1 = cpu_seconds(p.pid), time.monotonic()
            x1 = cpu_seconds(server) if server else 0
            peak = max(peak, status(p.pid, "VmHWM") / 1024)  # kB to MB
            threads = max(threads, status(p.pid, "Threads"))
            # A thread that has ended (the audio device's, as the app quits) keeps its last reading.
            per1 = {**per1, **thread_seconds(p.pid)}
            wake1 = {**wake1, **thread_wakeups(p.pid)}
        except (FileNotFoundError, ProcessLookupError):
            break
        if p.poll() is not None:
            break
    _, err = p.communicate()
    if p.returncode != 0:
        sys.exit(f"stepbeat failed ({p.returncode}):\n{err}")
print(err.strip())
what = (f"the floor window at {size}, presenting as the app does at tempo {level}: {command[3]} times a second" if floor else
        f"live app at {size}, tempo {level} ({fps} fps), all 30 steps on, the card {'up' if card else 'closed'}")
print(f"{what}: CPU {100 * (c1 - c0) / (t1 - t0):.1f} % of one core "
      f"over {t1 - t0:.1f} s, peak memory {peak:.1f} MB, {threads:.0f} threads; the X server "
      f"{100 * (x1 - x0) / (t1 - t0):.1f} % meanwhile")
# The window's thread (the process's name) and the audio device's, apart.
print("by thread: " + ", ".join(f"{name} {100 * (per1[name] - per0.get(name, 0)) / (t1 - t0):.1f} %"
                                for name in sorted(per1, key=lambda n: -(per1[n] - per0.get(n, 0)))))
print("wake-ups a second by thread: " + ", ".join(f"{name} {(wake1[name] - wake0.get(name, 0)) / (t1 - t0):.0f}"
                                                  for name in sorted(wake1, key=lambda n: -(wake1[n] - wake0.get(n, 0)))))
