#!/usr/bin/env python3
"""Names and labels with bytes that are not UTF-8 (a hand-edited slot file): the trace
stays JSON, read by Python's json module from strict UTF-8, with each bad byte as its
Latin-1 character and good text byte for byte; the screen draws U+FFFD for each bad
sequence (a screenshot equals the one of the same names with U+FFFD typed in); the
slot files are only read.

usage: trace_json.py STEPBEAT
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

stepbeat = os.path.abspath(sys.argv[1])
tmp = tempfile.mkdtemp(prefix="stepbeat-trace-json-")
failures = []


def check(what, ok):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


R = "\ufffd".encode()
# A name: two stray bytes, a sequence cut short before a letter, and an é that is fine.
BAD_NAME = b"bad \xff\xfe n\xe2\x82Zme \xc3\xa9"
DRAWN_NAME = b"bad " + R + R + b" n" + R + b"Zme \xc3\xa9"
BAD_LABEL = b"lab\xe2\x82el\xc0"
DRAWN_LABEL = b"lab" + R + b"el" + R


def slot_files(data, name, label):
    os.makedirs(data)
    with open(f"{data}/save1.ini", "wb") as f:
        f.write(b"[SAVE]\n101 = " + name + b"\n")
    with open(f"{data}/save2.ini", "wb") as f:
        f.write(b"[SAVE]\n102 = two\n1 = 1\n51 = 1280\n52 = 3\n55 = " + label + b"\n59 = 30\n61 = 64\n")


def run(tag, name, label):
    data = f"{tmp}/{tag}"
    slot_files(data, name, label)
    before = {n: open(f"{data}/{n}", "rb").read() for n in os.listdir(data)}
    # To the saves screen, a tap that loads slot 2 (its label), back to the sequencer.
    script = f"{tmp}/{tag}.script"
    with open(script, "w") as f:
        f.write("52 tap goto_training_o\n80 tap save2_o\n100 tap go_to_main_o\n")
    trace = f"{tmp}/{tag}.jsonl"
    r = subprocess.run([stepbeat, "--headless", "--data", data, "--script", script, "--frames", "130",
                        "--trace", trace, "--screenshot", f"75:{tmp}/{tag}-saves.png",
                        "--screenshot", f"125:{tmp}/{tag}-sequencer.png"], capture_output=True, timeout=60)
    check(f"{tag}: the run succeeds", r.returncode == 0)
    after = {n: open(f"{data}/{n}", "rb").read() for n in os.listdir(data)}
    check(f"{tag}: the slot files are only read", before == after)
    return trace


trace = run("bad", BAD_NAME, BAD_LABEL)
raw = open(trace, "rb").read()
lines = []
try:
    lines = [json.loads(line) for line in raw.decode("utf-8", "strict").splitlines()]
    check("every line of the trace is JSON in UTF-8", len(lines) == 130)
except (UnicodeDecodeError, json.JSONDecodeError) as e:
    check(f"every line of the trace is JSON in UTF-8 ({e})", False)
if lines:
    latin = "bad \u00ff\u00fe n\u00e2\u0082Zme \u00e9"
    check("the name's bad bytes are their Latin-1 characters, the é is itself",
          lines[60]["state"]["save1"] == latin)
    check("the label as loaded, likewise", lines[125]["state"]["snddb1"] == "lab\u00e2\u0082el\u00c0")
    check("the good é stands in the trace byte for byte", b"me \xc3\xa9" in raw and b"\\u00ff\\u00fe" in raw)
    drawn = [t[2] for t in lines[125]["texts"]]
    # Wider than its tag (a bad sequence is drawn as U+FFFD, as wide as an em): its start.
    check("the drawn label is in the texts", any(t.startswith("lab\u00e2\u0082") and t.endswith("\u2026")
                                                 for t in drawn))

run("drawn", DRAWN_NAME, DRAWN_LABEL)
for shot in ("saves", "sequencer"):
    check(f"the {shot} screen draws U+FFFD for each bad sequence",
          open(f"{tmp}/bad-{shot}.png", "rb").read() == open(f"{tmp}/drawn-{shot}.png", "rb").read())

if failures:
    print(f"{len(failures)} failed; files kept in {tmp}")
    sys.exit(1)
shutil.rmtree(tmp)
