#!/usr/bin/env python3
"""Screenshots that cannot be taken or written fail with a reason and leave nothing half.

usage: screenshot_faults.py STEPBEAT
"""
import os
import resource
import signal
import stat
import subprocess
import sys
import tempfile

stepbeat = os.path.abspath(sys.argv[1])
tmp = tempfile.mkdtemp()
failures = []


def run(shot, limit=None):
    def cap():
        if limit:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit fails instead
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return subprocess.run([stepbeat, "--headless", "--frames", "60", "--screenshot", shot, "--data", tmp + "/data"],
                          capture_output=True, text=True, preexec_fn=cap)


def check(what, ok):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


r = run(f"60:{tmp}/late.png")
check("a frame after the run's end is an error before the run", r.returncode == 2 and "would never be taken" in r.stderr
      and not os.path.exists(f"{tmp}/late.png"))
# A screenshot's name ends in .png: the device is reached through a link of that name.
os.symlink("/dev/full", f"{tmp}/device.png")
r = run(f"55:{tmp}/device.png")
check("a device is never replaced", r.returncode == 1 and "not a regular file" in r.stderr
      and stat.S_ISCHR(os.stat("/dev/full").st_mode))
os.mkdir(f"{tmp}/dir.png")
r = run(f"55:{tmp}/dir.png")
check("a directory in its place is an error", r.returncode == 1 and os.path.isdir(f"{tmp}/dir.png"))
with open(f"{tmp}/old.png", "wb") as f:
    f.write(b"an older picture")
r = run(f"55:{tmp}/old.png", limit=12000)
check("a disk that fills up keeps the older file and leaves no part",
      r.returncode == 1 and "could not write the screenshot" in r.stderr
      and open(f"{tmp}/old.png", "rb").read() == b"an older picture" and not os.path.exists(f"{tmp}/old.png.part"))
r = run(f"55:{tmp}/good.png")
check("an ordinary screenshot is written", r.returncode == 0 and os.path.getsize(f"{tmp}/good.png") > 1000)
sys.exit(1 if failures else 0)
