#!/usr/bin/env python3
"""The WebAssembly build's headless run under node against the desktop binary's.

usage: node_trace_test.py NODE_ENTRY STEPBEAT SOURCE_DIR

Each case runs `stepbeat --headless ...` and `node NODE_ENTRY --headless ...` with the
same arguments, each with a fresh data directory, in the same working directory: the
traces must be identical byte for byte, and so must the exit status and every line on
stdout and stderr (script errors included).
"""
import os
import subprocess
import sys
import tempfile

node_entry, native, src = (os.path.abspath(a) for a in sys.argv[1:4])
e2e = os.path.join(src, "tests", "e2e")

# name, script text or file, arguments after --headless (the script and trace are added)
CASES = [
    ("pattern", os.path.join(e2e, "pattern.script"), ["--frames", "330"]),
    ("random session", os.path.join(e2e, "traces", "random_seed7.script"), ["--frames", "5000"]),
    ("script's own length", "52 tap obj1\n60 hold hold_to_reset 40\n", []),
    ("unknown kind", "52 tap obj1\n54 tap no_such_kind\n", ["--frames", "80"]),
    ("bad line", "52 tap obj1\n53 jump 4\n", ["--frames", "80"]),
    ("missing script", None, ["--frames", "10"]),
    # The command line's own errors: the page prints the desktop's line for these too.
    ("bad frame count", "52 tap obj1\n", ["--frames", "-3"]),
    ("frame count in hex", "52 tap obj1\n", ["--frames", "0x10"]),
]

failures = []
with tempfile.TemporaryDirectory() as tmp:
    for n, (name, script, extra) in enumerate(CASES):
        if script is None:
            path = "no_such.script"
        elif os.path.exists(script):
            path = script
        else:
            path = f"case{n}.script"
            with open(os.path.join(tmp, path), "w") as f:
                f.write(script)
        results = []
        for label, cmd in (("native", [native]), ("node", ["node", node_entry])):
            trace = f"{label}{n}.trace"
            run = subprocess.run(cmd + ["--headless", "--script", path, "--trace", trace, "--data", f"data-{label}{n}"]
                                 + extra, cwd=tmp, capture_output=True)
            trace = os.path.join(tmp, trace)
            data = b""
            if os.path.exists(trace):
                with open(trace, "rb") as f:
                    data = f.read()
                os.remove(trace)
            results.append((run.returncode, run.stdout, run.stderr, data))
        (nc, no, ne, nt), (wc, wo, we, wt) = results
        if (nc, no, ne) != (wc, wo, we):
            failures.append(f"{name}: native exit {nc} {ne!r}, node exit {wc} {we!r}")
        if nt != wt:
            at = next((i for i, (a, b) in enumerate(zip(nt.split(b"\n"), wt.split(b"\n"))) if a != b), None)
            failures.append(f"{name}: traces differ ({len(nt)} and {len(wt)} bytes; first at line {at})")
        print(f"{name}: exit {wc}, {wt.count(10)} frames, {len(wt)} bytes of trace"
              + (f", {we.decode().strip()}" if we else ""))
        if name in ("pattern", "random session") and (nc != 0 or nt.count(10) == 0):
            failures.append(f"{name}: the native run made no trace (exit {nc}: {ne!r})")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
