#!/usr/bin/env python3
"""Every test of the suite has a timeout: a test that hangs fails instead of holding
the run (and the CI machine) for ever. With --none-alone: no test asks to run alone
(RUN_SERIAL): the suite runs side by side with other work, so a test that needs an idle
machine is a test to fix, not one to keep away from the others.

usage: timeouts_test.py CTEST BUILD_DIR [--none-alone]
"""
import json
import subprocess
import sys

ctest, build = sys.argv[1], sys.argv[2]
alone = sys.argv[3:] == ["--none-alone"]
listing = json.loads(subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True, capture_output=True,
                                    text=True).stdout)


def has(test, name, holds):
    return any(p["name"] == name and holds(p["value"]) for p in test.get("properties", []))


if alone:
    found = [t["name"] for t in listing["tests"] if has(t, "RUN_SERIAL", bool)]
    what = "that run alone"
else:
    found = [t["name"] for t in listing["tests"] if not has(t, "TIMEOUT", lambda v: float(v) > 0)]
    what = "without a timeout"
print(f"{len(listing['tests'])} tests, {len(found)} {what}")
for name in found:
    print(f"FAIL: {'runs alone' if alone else 'no timeout'}:", name)
sys.exit(1 if found or not listing["tests"] else 0)
