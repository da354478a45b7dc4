#!/usr/bin/env python3
"""The command line's faults as a user or a hostile script meets them, on the real binary.

usage: cli_faults.py STEPBEAT

Each case runs the binary in a fresh directory with its own data directory D (holding a
saved slot 3) and its own HOME and XDG_DATA_HOME, then checks the exit status, what the
first line of stderr says, that every line of stderr and stdout is short and free of
control bytes, and that no file of D or of the per-user directory was changed or made.
"""
import os
import shutil
import subprocess
import sys
import tempfile

binary = os.path.abspath(sys.argv[1])
failures = []
SLOT = b"[SAVE]\n103 = mine\n1 = 1\n"


def snapshot(root):
    out = {}
    for d, dirs, files in os.walk(root):
        for name in dirs + files:
            p = os.path.join(d, name)
            out[os.path.relpath(p, root)] = open(p, "rb").read() if os.path.isfile(p) and not os.path.islink(p) else None
    return out


# (name, arguments, environment changes, exit status, what stderr says, setup)
# In arguments and setup, D is the data directory, U the per-user one, T the case's directory.
CASES = [
    ("empty --data is refused", ["--headless", "--data", "", "--frames", "60"], {}, 2, "--data needs a directory", None),
    ("empty --data in the window", ["--data", "", "--frames", "1"], {}, 2, "--data needs a directory", None),
    ("a trace over a slot file", ["--headless", "--trace", "D/save3.ini", "--data", "D"], {}, 2,
     "is in the data directory", None),
    ("a trace over a slot of the per-user directory", ["--headless", "--trace", "U/save3.ini"], {}, 2,
     "is in the data directory", None),
    ("a trace through a link to the data directory", ["--headless", "--trace", "link/save3.ini", "--data", "D"], {}, 2,
     "is in the data directory", "ln -s D link"),
    ("a trace that is a hard link of a slot file", ["--headless", "--trace", "hard.jsonl", "--data", "D"], {}, 2,
     "is in the data directory", "ln D/save3.ini hard.jsonl"),
    ("a screenshot in the data directory", ["--headless", "--screenshot", "2:D/shot.png", "--data", "D"], {}, 2,
     "is in the data directory", None),
    ("an export into the data directory", ["export", "D/mix.wav", "--data", "D"], {}, 2, "is in the data directory", None),
    ("a trace in the window's data directory", ["--trace", "D/save3.ini", "--data", "D", "--frames", "1"], {}, 2,
     "is in the data directory", None),
    ("a trace and a screenshot that are one file", ["--headless", "--trace", "t.png", "--screenshot", "5:t.png",
                                                    "--data", "D"], {}, 2, "give each output its own file", "echo old > t.png"),
    ("two screenshots that are one file", ["--headless", "--screenshot", "5:a.png", "--screenshot", "9:./a.png",
                                           "--data", "D"], {}, 2, "give each output its own file", None),
    ("a screenshot too large to draw", ["--headless", "--size", "16384x16384", "--screenshot", "55:s.png", "--data", "D"],
     {}, 2, "--size '16384x16384' is out of range: 64x36 up to 8192 pixels on a side", None),
    ("too many pixels", ["--headless", "--size", "8192x8192", "--screenshot", "55:s.png", "--data", "D"], {}, 2,
     "out of range", None),
    ("no HOME and no XDG_DATA_HOME: export", ["export", "o.wav"], {"HOME": None, "XDG_DATA_HOME": None}, 2,
     "there is no per-user data directory: HOME is not set, and XDG_DATA_HOME is not set either; give one with --data DIR",
     None),
    ("no HOME and no XDG_DATA_HOME: headless", ["--headless", "--frames", "2"], {"HOME": None, "XDG_DATA_HOME": None}, 2,
     "HOME is not set, and XDG_DATA_HOME is not set either", None),
    ("a relative XDG_DATA_HOME and no HOME", ["--headless", "--frames", "2"], {"HOME": None, "XDG_DATA_HOME": "rel"}, 2,
     "XDG_DATA_HOME is 'rel', not an absolute path, which the XDG rules say to ignore", None),
    ("a symlink loop as the data directory: export", ["export", "o.wav", "--data", "loop"], {}, 2,
     "cannot use the data directory loop: its symbolic links lead round in a loop", "ln -s loop loop"),
    ("a symlink loop as the data directory: headless", ["--headless", "--frames", "2", "--data", "loop"], {}, 0,
     "cannot use the data directory loop: its symbolic links lead round in a loop", "ln -s loop loop"),
    ("an escape sequence in a script", ["--headless", "--script", "s.txt", "--data", "D"], {}, 1,
     "s.txt:1: no element '\\x1b]0;owned\\x07' on the shown screen", "printf '60 tap \\033]0;owned\\007\\n' > s.txt"),
    ("a 5 MB element name", ["--headless", "--script", "s.txt", "--data", "D"], {}, 1,
     "...' (5242880 bytes) on the shown screen",
     "python3 -c \"open('s.txt','w').write('60 tap ' + 'x' * 5242880 + chr(10))\""),
    ("an escape sequence in an argument", ["--bogus\x1b]0;owned\x07"], {}, 2, "unknown argument '--bogus\\x1b]0;owned\\x07'",
     None),
    ("an escape sequence in an export's name", ["export", "no\x1b]0;owned\x07/o.wav", "--data", "D"], {}, 2,
     "there is no directory no\\x1b]0;owned\\x07", None),
    ("an escape sequence in a data directory that cannot be used", ["--headless", "--frames", "2", "--data",
                                                                    "f\x1b]0;owned\x07"], {}, 0,
     "cannot use the data directory f\\x1b]0;owned\\x07", "touch \"$(printf 'f\\033]0;owned\\007')\""),
    ("a tempo out of range is quoted", ["export", "o.wav", "--tempo", "11", "--data", "D"], {}, 2,
     "--tempo takes a tempo level from 1 to 10, not '11'", None),
    ("too many loops", ["export", "o.wav", "--loops", "9223372036854775808", "--data", "D"], {}, 2,
     "'9223372036854775808' is more than an export can hold", None),
    ("hex seconds", ["--seconds", "0x10", "--data", "D"], {}, 2, "not '0x10'", None),
    ("hex seconds in an export", ["export", "o.wav", "--seconds", "0x10", "--data", "D"], {}, 2, "not '0x10'", None),
    ("--frames twice", ["--headless", "--frames", "3", "--frames", "4", "--data", "D"], {}, 2, "--frames is given twice",
     None),
    ("an empty --script", ["--headless", "--script", "", "--data", "D"], {}, 2, "--script needs the script to run", None),
    ("an empty --trace", ["--headless", "--trace", "", "--data", "D"], {}, 2, "--trace needs the file to write the trace to",
     None),
    ("a screenshot named .jpg", ["--headless", "--screenshot", "5:x.jpg", "--data", "D"], {}, 2,
     "must end in .png, not 'x.jpg'", None),
]


def run_case(name, args, env_changes, status, says, setup):
    tmp = tempfile.mkdtemp(prefix="stepbeat-cli-")
    try:
        d, home, xdg = os.path.join(tmp, "D"), os.path.join(tmp, "home"), os.path.join(tmp, "xdg")
        user = os.path.join(xdg, "stepbeat", "stepbeat")
        for p in (d, home, user):
            os.makedirs(p)
        for p in (d, user):
            with open(os.path.join(p, "save3.ini"), "wb") as f:
                f.write(SLOT)
        if setup:
            subprocess.run(setup, shell=True, cwd=tmp, check=True)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=xdg, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        for k, v in env_changes.items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        args = [a.replace("U/", user + "/") if a.startswith("U/") else a for a in args]
        before = snapshot(tmp)
        try:
            r = subprocess.run([binary, *args], cwd=tmp, env=env, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            failures.append(f"{name}: still running after 30 s")
            return
        err = r.stderr.decode("utf-8", "replace")
        first = err.splitlines()[0] if err else ""
        problems = []
        if r.returncode != status:
            problems.append(f"status {r.returncode}, not {status}")
        if says not in first:
            problems.append(f"the first line {first[:300]!r} does not say {says!r}")
        for stream in (r.stderr, r.stdout):
            for line in stream.split(b"\n"):
                if len(line) > 600:
                    problems.append(f"a line of {len(line)} bytes")
                if any(b < 0x20 and b != 0x09 for b in line):
                    problems.append(f"control bytes in {line[:120]!r}")
        after = snapshot(tmp)
        changed = sorted(k for k in set(before) | set(after) if before.get(k, 0) != after.get(k, 0))
        # A headless run may make the data directory's sounds folder or nothing at all;
        # no file that was there changes, and no output is left.
        if changed:
            problems.append(f"changed or made {changed}")
        if problems:
            failures.append(f"{name}: " + "; ".join(problems))
        else:
            print(f"ok: {name}")
    finally:
        shutil.rmtree(tmp)


for case in CASES:
    run_case(*case)

# Help and version, for a person and for help2man.
r = subprocess.run([binary, "export", "--help"], capture_output=True, text=True, timeout=60)
if r.returncode != 0 or not r.stdout.startswith("Usage: stepbeat export OUT") or r.stderr:
    failures.append(f"export --help: status {r.returncode}, {r.stdout[:80]!r}, {r.stderr[:200]!r}")
r = subprocess.run([binary, "--help"], capture_output=True, text=True, timeout=60)
if r.returncode != 0 or not r.stdout.startswith("Usage: stepbeat "):
    failures.append(f"--help does not begin with a Usage: line: {r.stdout[:80]!r}")
r = subprocess.run([binary, "--version"], capture_output=True, text=True, timeout=60)
if r.returncode != 0 or "\nLicense: MIT" not in r.stdout:
    failures.append(f"--version names no licence: {r.stdout!r}")

# A data directory that is there but cannot be written: only a user other than root meets
# one (root writes anywhere), so the binary runs as nobody, where setpriv can make it so.
# Every host names it up front; export stops, headless runs on without saves.
unwritable = 0
if os.geteuid() == 0 and shutil.which("setpriv") and os.access(binary, os.X_OK):
    tmp = tempfile.mkdtemp(prefix="stepbeat-cli-")
    try:
        os.chmod(tmp, 0o755)
        os.mkdir(os.path.join(tmp, "D"), 0o755)
        as_nobody = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "env", f"HOME={tmp}"]
        says = "stepbeat: cannot use the data directory D: it cannot be written (Permission denied)"
        for args, status in ((["--headless", "--frames", "2", "--data", "D"], 0), (["export", "o.wav", "--data", "D"], 2)):
            unwritable += 1
            r = subprocess.run([*as_nobody, binary, *args], cwd=tmp, capture_output=True, text=True, timeout=60)
            first = (r.stderr.splitlines() or [""])[0]
            if r.returncode != status or first != says or os.listdir(os.path.join(tmp, "D")):
                failures.append(f"an unwritable data directory, {args[0]}: status {r.returncode}, stderr {r.stderr[:200]!r}")
            else:
                print(f"ok: an unwritable data directory is named up front: {args[0]}")
    finally:
        shutil.rmtree(tmp)

for f in failures:
    print("FAIL:", f)
print(f"{len(CASES) + 3 + unwritable - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
