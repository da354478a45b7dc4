"""The binary maps SDL and libsndfile only from its modules, when a window or a sound file
needs them, and says in one line when a module is missing.

usage: modules_test.py STEPBEAT

The dynamic loader's own account (glibc's LD_DEBUG=files) says which objects a run mapped.
A copy of the binary in a folder of its own (the sounds beside it, no modules) stands for
an install that lost them.
"""
import os
import shutil
import subprocess
import sys
import tempfile

binary = os.path.abspath(sys.argv[1])
build = os.path.dirname(binary)
faults = []


def run(exe, args, env=None):
    return subprocess.run([exe, *args], capture_output=True, text=True, timeout=60,
                          env={**os.environ, **(env or {})})


def mapped(args):
    """The shared objects a run of the real binary mapped, by file name."""
    p = run(binary, args, {"LD_DEBUG": "files"})
    if p.returncode != 0:
        faults.append(f"{args}: exit {p.returncode}: {p.stderr[-500:]}")
    names = set()
    for line in p.stderr.splitlines():
        if "file=" in line and "[0];  needed by" in line or "file=" in line and "dynamically loaded by" in line:
            names.add(os.path.basename(line.split("file=")[1].split()[0]))
    return names


with tempfile.TemporaryDirectory() as tmp:
    data = os.path.join(tmp, "data")
    beat = os.path.join(tmp, "beat.txt")
    with open(beat, "w") as f:
        f.write("52 tap obj1\n54 tap obj23\n")
    # (what runs, mapped SDL?, mapped libsndfile?)
    cases = [
        (["--version"], False, False),
        (["--headless", "--frames", "60", "--data", data], False, False),
        (["export", os.path.join(tmp, "a.wav"), "--script", beat, "--loops", "1", "--data", data], False, False),
        (["export", os.path.join(tmp, "a.flac"), "--script", beat, "--loops", "1", "--data", data], False, True),
        (["export", os.path.join(tmp, "a.mid"), "--script", beat, "--loops", "1", "--data", data], False, False),
    ]
    for args, sdl, sndfile in cases:
        names = mapped(args)
        got_sdl = any(n.startswith("libSDL2") for n in names) or "stepbeat-window.so" in names
        got_sndfile = any(n.startswith("libsndfile") for n in names)
        if got_sdl != sdl or got_sndfile != sndfile:
            faults.append(f"{args[0]}: mapped SDL {got_sdl} (want {sdl}), libsndfile {got_sndfile} (want {sndfile})")

    # The binary alone: what needs no module still works; what needs one says so in one line.
    alone = os.path.join(tmp, "alone", "bin")
    os.makedirs(alone)
    shutil.copy2(binary, alone)
    os.symlink(os.path.join(build, "assets"), os.path.join(alone, "assets"))
    exe = os.path.join(alone, "stepbeat")
    missing = os.path.join(tmp, "alone", "lib", "stepbeat")
    table = [
        (["--frames", "1", "--data", data], 2, f"stepbeat: the window's module {missing}/stepbeat-window.so is missing"),
        (["--headless", "--frames", "5", "--data", data, "--screenshot", f"3:{tmp}/shot.png"], 2,
         f"stepbeat: the window's module {missing}/stepbeat-window.so is missing"),
        (["export", os.path.join(tmp, "b.flac"), "--script", beat, "--loops", "1", "--data", data], 1,
         f"stepbeat: cannot write {tmp}/b.flac: the sound file module {missing}/stepbeat-sound.so is missing"),
        (["export", os.path.join(tmp, "b.wav"), "--script", beat, "--loops", "1", "--data", data], 0, ""),
        (["--version"], 0, ""),
    ]
    for args, status, said in table:
        p = run(exe, args)
        lines = p.stderr.splitlines()
        if p.returncode != status or (said and (len(lines) != 1 or not lines[0].startswith(said))) or \
                (not said and p.stderr):
            faults.append(f"alone {args[:2]}: exit {p.returncode} (want {status}), said {p.stderr!r} (want {said!r})")
    if os.path.exists(os.path.join(tmp, "b.flac")) or os.path.getsize(os.path.join(tmp, "b.wav")) < 1000:
        faults.append("alone: the FLAC was written or the WAV was not")

for f in faults:
    print("FAIL:", f)
sys.exit(1 if faults else 0)
