#!/usr/bin/env python3
"""`stepbeat export` as a user runs it.

usage: export_cli.py STEPBEAT CASE
  bad-input     every kind of bad input: status 2, one line that says what is wrong,
                and the directory exactly as it was (no file, no temporary file)
  midi          a .mid of a rhythm with nudged cells and an odd loop end, read back by
                an independent reader (Debian's python3-mido): notes at the expected ticks
  failed-write  a write that fails half-way (a file-size limit) leaves the older file
                whole, no temporary file, and says the system's reason
  summary       a success prints one summary line; a rhythm where nothing sounds warns
"""
import os
import resource
import signal
import subprocess
import sys
import tempfile

binary = os.path.abspath(sys.argv[1])
case = sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(args, cwd, preexec=None):
    return subprocess.run([binary, "export", *args], cwd=cwd, capture_output=True, text=True, timeout=120,
                          preexec_fn=preexec)


def listing(root):
    out = []
    for d, dirs, files in os.walk(root):
        for name in sorted(dirs + files):
            p = os.path.join(d, name)
            out.append((os.path.relpath(p, root), os.path.getsize(p) if os.path.isfile(p) else -1))
    return sorted(out)


def slot_file(path, on, ending, sounds, level=5):
    """A slot file as the app writes it: on is {step id: x}, every other cell at home."""
    ids = [t * 20 + s for t in range(3) for s in range(1, 11)]
    lines = ["[SAVE]", "101 = rhythm"]
    lines += [f"{i} = {1 if i in on else 0}" for i in ids]
    lines += [f"51 = {ending}"] + [f"{52 + t} = {sounds[t]}" for t in range(3)]
    lines += [f"{55 + t} = s{sounds[t]}" for t in range(3)] + [f"58 = {level}", f"59 = {5 * (level + 1)}"]
    for i in ids:
        track, step = (i - 1) // 20, (i - 1) % 20 + 1
        lines.append(f"{60 + 10 * track + step} = {on.get(i, 64 + 128 * (step - 1))}")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# choby: cells nudged off the grid, a loop end (1102) off the playhead's; its two tracks
# given a kick and a snare, whose General MIDI keys are 36 and 38.
CHOBY = {1: 64, 2: 208, 3: 352, 5: 624, 24: 480, 27: 816, 28: 1024}
KICK1, SNARE = 37, 47


def bad_input(tmp):
    d = os.path.join(tmp, "data")
    bad_slot = os.path.join(tmp, "baddata")
    os.makedirs(d)
    os.makedirs(os.path.join(bad_slot, "save3.ini"))
    os.makedirs(os.path.join(tmp, "adir.wav"))
    for name, text in (("s.txt", "60 tap obj1\n"), ("notslot.txt", "hello\n"), ("afile", "x\n")):
        with open(os.path.join(tmp, name), "w") as f:
            f.write(text)
    cases = [
        (["o.wav", "--preset", "Disco"], "there is no preset 'Disco': the presets are choby, Rock, House, Balady, Zafa"),
        (["o.wav", "--slot", "3"], "slot 3 holds no rhythm"),
        (["o.wav", "--slot", "3", "--data", bad_slot], "slot 3 cannot be read:"),
        (["o.wav", "--file", "missing.ini"], "there is no slot file missing.ini"),
        (["o.wav", "--file", "notslot.txt"], "holds no saved rhythm"),
        (["o.wav", "--file", "adir.wav"], "the slot file cannot be read:"),
        (["o.wav", "--script", "missing.txt"], "cannot read the script"),
        (["o.wav", "--loops", "0"], "--loops takes a whole number of loops, 1 or more"),
        (["o.wav", "--loops", "1e17"], "--loops takes a whole number"),
        (["o.wav", "--loops", "-3"], "--loops takes a whole number"),
        (["o.wav", "--loops", "99999999999999999999"], "--loops takes a whole number"),
        (["o.wav", "--loops", "9223372036854775807"], "an export lasts at most 24 hours"),
        (["o.wav", "--seconds", "1e300"], "--seconds takes a duration"),
        (["o.wav", "--seconds", "86401"], "at most 86400 (24 hours)"),
        (["o.wav", "--seconds", "0"], "--seconds takes a duration"),
        (["o.wav", "--seconds", "nan"], "--seconds takes a duration"),
        (["o.wav", "--tempo", "11"], "--tempo takes a tempo level from 1 to 10"),
        (["o.wav", "--tempo", "2.5"], "--tempo takes a tempo level"),
        (["o.wav", "--slot", "11"], "--slot takes a slot number from 1 to 10"),
        (["o.wav", "--preset", "Rock", "--script", "s.txt"], "cannot be combined: the rhythm comes from one source"),
        (["o.wav", "--slot", "1", "--file", "notslot.txt"], "cannot be combined"),
        (["o.wav", "--loops", "2", "--seconds", "3"], "--loops and --seconds cannot be combined"),
        (["o.wav", "--seamless", "--seconds", "3"], "--seamless makes whole loops"),
        (["o.wav", "--tempo", "3", "--tempo", "4"], "--tempo is given twice"),
        (["o.xyz"], "its name must end in .wav, .flac, .ogg, .opus, .mp3 or .mid"),
        (["o"], "its name must end in .wav"),
        (["nodir/o.wav"], "there is no directory nodir"),
        (["afile/o.wav"], "there is no directory afile"),
        (["adir.wav"], "adir.wav is a directory"),
        (["s.txt", "--script", "s.txt"], "is the script"),
        (["./s.txt", "--script", "s.txt"], "is the script"),
        (["notslot.txt", "--file", "notslot.txt"], "is the slot file"),
        (["o.wav", "--data", "afile"], "is a file, not a directory"),
        (["o.wav", "--data", ""], "--data needs a directory"),
        (["o.wav", "--frames", "3"], "unknown argument '--frames'"),
        (["o.wav", "--loops"], "--loops needs a value"),
        ([], "export needs the file to write"),
    ]
    before = listing(tmp)
    for args, want in cases:
        if "--data" not in args and args:
            args = args[:1] + ["--data", d] + args[1:]
        r = run(args, tmp)
        lines = r.stderr.splitlines()
        what = " ".join(args)
        check(r.returncode == 2, f"{what}: status {r.returncode}, not 2 ({r.stderr.strip()})")
        check(len(lines) == 1 and lines[0].startswith("stepbeat: "), f"{what}: not one line: {r.stderr!r}")
        check(want in r.stderr, f"{what}: {r.stderr.strip()!r} does not say {want!r}")
        check(r.stdout == "", f"{what}: printed {r.stdout!r}")
        after = listing(tmp)
        check(after == before, f"{what}: left {sorted(set(after) - set(before))}")


def midi(tmp):
    import mido  # Debian's python3-mido: scripts/setup.sh installs it with the test packages

    d = os.path.join(tmp, "data")
    os.makedirs(d)
    slot_file(os.path.join(d, "save5.ini"), CHOBY, 1102, [KICK1, SNARE, 34])
    r = run(["beat.mid", "--slot", "5", "--loops", "2", "--tempo", "10", "--data", d], tmp)
    check(r.returncode == 0, f"export failed: {r.stderr}")
    if r.returncode != 0:
        return
    m = mido.MidiFile(os.path.join(tmp, "beat.mid"))
    check(m.type == 0 and len(m.tracks) == 1, f"type {m.type} with {len(m.tracks)} tracks")
    check(m.ticks_per_beat == 96, f"{m.ticks_per_beat} ticks a quarter note")
    tick, notes, tempos, offs, end = 0, [], [], 0, None
    for msg in m.tracks[0]:
        tick += msg.time
        if msg.type == "set_tempo":
            tempos.append(msg.tempo)
        elif msg.type == "note_on" and msg.velocity > 0:
            check(msg.channel == 9, f"a note on channel {msg.channel + 1}")
            notes.append((tick, msg.note))
        elif msg.type in ("note_off", "note_on"):
            offs += 1
        elif msg.type == "end_of_track":
            end = tick
    # 55 fps, a quarter note is 16 frames: 206.25 BPM.
    check(tempos == [round(16e6 / 55)], f"tempo {tempos}")
    check(abs(mido.tempo2bpm(tempos[0]) - 206.25) < 0.001 if tempos else False, "not 206.25 BPM")
    # 96 ticks a quarter note, a step (8 frames) 48, a frame (a nudge) 6; a loop of 69 frames.
    want = sorted((6 * (loop * 69 + x // 16), 36 if cell < 20 else 38) for loop in range(2) for cell, x in CHOBY.items())
    check(sorted(notes) == want, f"notes {sorted(notes)} != {want}")
    check(offs == len(want), f"{offs} note-offs for {len(want)} notes")
    check(end == 6 * 2 * 69, f"the track ends at tick {end}, not at the loops' end {6 * 2 * 69}")


def failed_write(tmp):
    d = os.path.join(tmp, "data")
    os.makedirs(d)
    slot_file(os.path.join(d, "save1.ini"), CHOBY, 1102, [KICK1, SNARE, 34])
    good = os.path.join(tmp, "good.wav")
    r = run(["good.wav", "--slot", "1", "--loops", "1", "--data", d], tmp)
    check(r.returncode == 0, f"the first export failed: {r.stderr}")
    with open(good, "rb") as f:
        before = f.read()

    def small_disk():
        # Room for the header and a little audio; the write past it fails with EFBIG
        # (instead of the signal that would otherwise end the process).
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))

    for out in ("good.wav", "good.mid"):
        r = run([out, "--slot", "1", "--loops", "4000", "--data", d], tmp, small_disk)
        lines = r.stderr.splitlines()
        check(r.returncode == 1, f"{out}: status {r.returncode}: {r.stderr}")
        check(len(lines) == 1 and "File too large" in r.stderr, f"{out}: no reason given: {r.stderr!r}")
    with open(good, "rb") as f:
        check(f.read() == before, "good.wav was changed")
    left = sorted(n for n in os.listdir(tmp) if n not in ("data", "good.wav"))
    check(left == [], f"left behind: {left}")


def summary(tmp):
    d = os.path.join(tmp, "data")
    os.makedirs(d)
    slot_file(os.path.join(d, "save2.ini"), CHOBY, 1102, [KICK1, SNARE, 34])
    r = run(["beat.flac", "--slot", "2", "--loops", "3", "--tempo", "10", "--data", d], tmp)
    check(r.returncode == 0 and r.stderr == "", f"export: {r.returncode} {r.stderr!r}")
    lines = r.stdout.splitlines()
    check(len(lines) == 1, f"not one summary line: {r.stdout!r}")
    # 3 loops of 69 frames at 55 fps: 207 frames, 180654.5... rounded to 180655 samples.
    for part in ("wrote beat.flac", "3 loops of 69 frames", "207 frames at 55 fps", "3.763646 s",
                 "= 180655 samples at 48000 Hz", "then a tail of", "21 sounds started"):
        check(part in r.stdout, f"the summary lacks {part!r}: {r.stdout!r}")
    r = run(["empty.wav", "--loops", "1", "--data", d], tmp)
    check(r.returncode == 0, f"an empty rhythm failed: {r.stderr}")
    check(r.stderr.startswith("stepbeat: warning: nothing sounds in empty.wav"), f"no warning: {r.stderr!r}")
    check("0 sounds started" in r.stdout, r.stdout)
    check(sorted(os.listdir(tmp)) == ["beat.flac", "data", "empty.wav"], f"files: {sorted(os.listdir(tmp))}")


with tempfile.TemporaryDirectory() as tmp:
    {"bad-input": bad_input, "midi": midi, "failed-write": failed_write, "summary": summary}[case](tmp)
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
