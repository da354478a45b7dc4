#!/usr/bin/env python3
"""Runs a script headless and compares its trace byte for byte with a recorded one.

usage: check_trace.py STEPBEAT SCRIPT FRAMES RECORDED.trace.xz [--setting RECORDED NOW]...

The recorded traces are the app's behaviour frame by frame; a change of structure keeps
them exactly. On a difference the first differing frame is shown, key by key. They were
recorded with the default build settings; a build configured with other ids or links
names each pair, and the recorded value is read as the configured one.
"""
import json
import lzma
import os
import re
import subprocess
import sys
import tempfile

stepbeat, script, frames, recorded = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
rest = sys.argv[5:]
settings = []
while rest:
    if rest[0] != "--setting" or len(rest) < 3:
        sys.exit("usage: check_trace.py STEPBEAT SCRIPT FRAMES RECORDED.trace.xz [--setting RECORDED NOW]...")
    settings.append((rest[1].encode(), rest[2].encode()))
    rest = rest[3:]
with tempfile.TemporaryDirectory() as tmp:
    trace = os.path.join(tmp, "trace.jsonl")
    run = subprocess.run([stepbeat, "--headless", "--script", script, "--frames", frames, "--trace", trace,
                          "--data", os.path.join(tmp, "data")], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"stepbeat exited {run.returncode}: {run.stderr}")
    with open(trace, "rb") as f:
        got = f.read()
with lzma.open(recorded, "rb") as f:
    want = f.read()
for was, now in settings:
    if was != now:
        # A setting stands in the platform calls as a word of its own ("ads.init ID ID").
        want = re.sub(rb'(?<=[ "])' + re.escape(was) + rb'(?=[ "])', now.replace(b"\\", b"\\\\"), want)
if got == want:
    print(f"trace identical: {len(got)} bytes, {got.count(10)} frames")
    sys.exit(0)
got_lines, want_lines = got.split(b"\n"), want.split(b"\n")
for n, (g, w) in enumerate(zip(got_lines, want_lines)):
    if g != w:
        gd, wd = json.loads(g), json.loads(w)
        print(f"first difference in frame line {n}:")
        for key in wd:
            if gd.get(key) != wd[key]:
                print(f"  {key}:\n    recorded {json.dumps(wd[key])[:600]}\n    now      {json.dumps(gd.get(key))[:600]}")
        sys.exit(1)
sys.exit(f"traces differ in length: {len(got_lines)} lines now, {len(want_lines)} recorded")
