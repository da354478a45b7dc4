#!/usr/bin/env python3
"""Every test of the suite has a timeout: a test that hangs fails instead of holding
the run (and the CI machine) for ever.

usage: timeouts_test.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys

ctest, build = sys.argv[1], sys.argv[2]
listing = json.loads(subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True, capture_output=True,
                                    text=True).stdout)
missing = [t["name"] for t in listing["tests"]
           if not any(p["name"] == "TIMEOUT" and float(p["value"]) > 0 for p in t.get("properties", []))]
print(f"{len(listing['tests'])} tests, {len(missing)} without a timeout")
for name in missing:
    print("FAIL: no timeout:", name)
sys.exit(1 if missing or not listing["tests"] else 0)
