#!/usr/bin/env python3
"""The saves screen's export, in a headless run: a tap on export_o writes a seamless WAV
of four loops and a MIDI file into the data directory's exports/, equal byte for byte to
`stepbeat export OUT --code CODE --loops 4 --seamless` of the code the share button makes
of the same rhythm; read back by outside readers (python's wave, Debian's python3-mido).
The trace's platform calls list the files. A table of names already standing (none, the
.wav, the .mid, both, and a link that leads nowhere): none is replaced, the pair takes
the first number free for both.

usage: export_app.py STEPBEAT
"""
import json
import os
import subprocess
import sys
import tempfile
import wave

import mido  # Debian's python3-mido: scripts/setup.sh installs it with the test packages

binary = os.path.abspath(sys.argv[1])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


SCRIPT = "52 tap zafa\n60 tap goto_training_o\n64 tap share_o\n70 tap export_o\n"
CASES = [
    # what stands in exports/ before the run -> the number the export takes
    ([], 1),
    (["stepbeat beat 1.wav"], 2),
    (["stepbeat beat 1.mid"], 2),
    (["stepbeat beat 1.wav", "stepbeat beat 1.mid"], 2),
    (["stepbeat beat 1.mid", "stepbeat beat 2.wav", "stepbeat beat 4.mid"], 3),
    (["@stepbeat beat 1.wav"], 2),  # @: a link that leads nowhere
]


def read(path):
    with open(path, "rb") as f:
        return f.read()


with tempfile.TemporaryDirectory() as tmp:
    for standing, number in CASES:
        case = tmp + f"/case{CASES.index((standing, number))}"
        data, exports = case + "/data", case + "/data/exports"
        os.makedirs(exports)
        before = {}
        for name in standing:
            p = exports + "/" + name.lstrip("@")
            if name.startswith("@"):
                os.symlink("nowhere", p)
            else:
                with open(p, "w") as f:
                    f.write("the user's own " + name)
                before[p] = read(p)
        with open(case + "/s.txt", "w") as f:
            f.write(SCRIPT)
        subprocess.run([binary, "--headless", "--script", case + "/s.txt", "--trace", case + "/t.jsonl",
                        "--data", data], check=True, timeout=60)
        with open(case + "/t.jsonl") as f:
            calls = [c for line in f for c in json.loads(line)["platform"]]
        what = f"with {standing or 'nothing'} standing"
        shares = [c.split("#beat=")[1] for c in calls if c.startswith("share ")]
        exported = [c for c in calls if c.startswith("export")]
        name = f"stepbeat beat {number}"
        check(exported == [f"export exports/{name}.wav exports/{name}.mid"], f"{what}: the trace says {exported}")
        for p, b in before.items():
            check(os.path.isfile(p) and read(p) == b, f"{what}: {p} was replaced")
        if "@stepbeat beat 1.wav" in standing:
            check(os.readlink(exports + "/stepbeat beat 1.wav") == "nowhere", f"{what}: the link was replaced")
        wav, mid = f"{exports}/{name}.wav", f"{exports}/{name}.mid"
        if not (os.path.isfile(wav) and os.path.isfile(mid) and len(shares) == 1):
            check(False, f"{what}: no {wav} and {mid} (or no code: {shares})")
            continue
        with wave.open(wav) as w:
            check((w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 48000),
                  f"{what}: {w.getparams()}")
            # Zafa: a loop of 76 frames at 30 fps, four of them.
            check(w.getnframes() == round(4 * 76 * 48000 / 30), f"{what}: {w.getnframes()} frames")
            check(max(w.readframes(w.getnframes())) > 0, f"{what}: the WAV is silent")
        notes = [m for m in mido.MidiFile(mid) if m.type == "note_on" and m.velocity > 0]
        check(len(notes) > 0 and all(m.channel == 9 for m in notes), f"{what}: {len(notes)} notes")
        if number == 1:
            for ext, extra in ((".wav", ["--seamless"]), (".mid", ["--seamless"])):
                out = case + "/cli" + ext
                r = subprocess.run([binary, "export", out, "--code", shares[0], "--loops", "4", *extra,
                                    "--data", data], capture_output=True, text=True, timeout=60)
                check(r.returncode == 0, r.stderr)
                check(r.returncode == 0 and read(out) == read(exports + "/" + name + ext),
                      f"the app's {ext} is not the command line's export of the same code")
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
