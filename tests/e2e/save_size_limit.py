#!/usr/bin/env python3
"""A save under a file-size limit (a shell's `ulimit -f`), headless: the write fails with
EFBIG and is reported as a failed save, the run goes on to its end, and no temporary file
is left. SIGXFSZ is at its default, as the shell leaves it; the app sets it aside itself.

usage: save_size_limit.py STEPBEAT
"""
import os
import resource
import signal
import subprocess
import sys
import tempfile

binary = os.path.abspath(sys.argv[1])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def small_disk():
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    # A slot file is about 600 bytes; the limit lets none of it through.
    resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))


with tempfile.TemporaryDirectory() as tmp:
    data = os.path.join(tmp, "data")
    script = os.path.join(tmp, "save.txt")
    # A step on, the saves screen, slot 1 held until its prompt opens, a name given.
    with open(script, "w") as f:
        f.write("52 tap obj1\n60 tap goto_training_o\n80 hold save1_o 60\n145 prompt big\n")
    r = subprocess.run([binary, "--headless", "--script", script, "--frames", "200", "--data", data],
                       capture_output=True, text=True, timeout=120, preexec_fn=small_disk)
    check(r.returncode == 0, f"status {r.returncode} (a negative one is the signal that ended it): {r.stderr!r}")
    check("save1.ini not saved: writing failed: File too large" in r.stderr, f"no reason given: {r.stderr!r}")
    left = sorted(os.listdir(data)) if os.path.isdir(data) else []
    check(left == [], f"left in the data directory: {left}")
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
