#!/usr/bin/env python3
"""What a distribution takes from the build, checked by the tools distributions use.

usage: packaging_check.py CASE FILE [STEPBEAT]
  metainfo  FILE is the AppStream entry: appstreamcli validate --no-net (warnings fail too)
            and appstream-util validate-relax --nonet accept it
  desktop   FILE is the desktop entry: desktop-file-validate accepts it
  man       FILE is the manual page: groff reads it without a warning, man -l renders it,
            and it holds every option of STEPBEAT --help, the synopsis and the licence
"""
import os
import re
import subprocess
import sys

case, path = sys.argv[1], sys.argv[2]
failures = []


def tool(args, env=None):
    r = subprocess.run(args, capture_output=True, text=True, timeout=120, env=env)
    if r.returncode != 0:
        failures.append(f"{' '.join(args)}: status {r.returncode}: {r.stdout.strip()} {r.stderr.strip()}")
    return r


if case == "metainfo":
    tool(["appstreamcli", "validate", "--no-net", "--pedantic", path])
    r = tool(["appstream-util", "validate-relax", "--nonet", path])
elif case == "desktop":
    r = tool(["desktop-file-validate", path])
    if r.stdout.strip():
        failures.append(f"desktop-file-validate: {r.stdout.strip()}")
elif case == "man":
    r = tool(["groff", "-man", "-Tutf8", "-ww", "-z", path])
    if r.stderr.strip():
        failures.append(f"groff warns: {r.stderr.strip()[:500]}")
    env = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="200")
    page = tool(["man", "-l", path], env).stdout
    page = re.sub(".\b", "", page)  # overstrike bold and underline
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "COPYRIGHT"):
        if not re.search(rf"^{section}$", page, re.M):
            failures.append(f"no {section} section")
    helped = subprocess.run([sys.argv[3], "--help"], capture_output=True, text=True, timeout=60).stdout
    for option in sorted(set(re.findall(r"^  (?:-h, )?(--[a-z]+)", helped, re.M))):
        if option not in page:
            failures.append(f"{option} is in --help, not in the page")
    flat = " ".join(page.split())
    for want in ("stepbeat export OUT", "MIT", "the stepbeat developers", "$HOME/.local/share/stepbeat/stepbeat"):
        if want not in flat:
            failures.append(f"the page does not say {want!r}")
else:
    sys.exit(f"unknown case {case}")

for f in failures:
    print("FAIL:", f)
print(f"{case}: {'ok' if not failures else 'failed'}")
sys.exit(1 if failures else 0)
