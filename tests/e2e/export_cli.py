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
  links         a link at OUT is followed (it stays a link, its file is replaced, keeping its
                mode); a link to a read-only file is refused
  signals       SIGINT, SIGTERM or SIGHUP during a long export: the process ends by that
                signal and leaves no temporary file; one a SIGKILL left is removed by the
                next export to that name once it is a minute old, unless a writer holds it
  step-one      the file begins on step 1: an outside onset detector (aubio-tools'
                aubioonset) hears it at the first sample, and the MIDI file's first note is
                on tick 0, its steps on the beat grid
  code          --code CODE-or-LINK: the code the app's share button makes of a slot's rhythm
                exports byte for byte as that slot does (WAV, seamless WAV, MIDI), its link
                too; a bad code (a table) is one line, status 2, nothing written
  lossy-peak    the lossy formats, decoded by ffmpeg, stay below full scale: their true
                peak is left about 1 dB of headroom (the WAV is not lowered)
"""
import concurrent.futures
import fcntl
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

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
    """Every entry: its name, kind, size and mode (a FIFO stays a FIFO, a link a link)."""
    out = []
    for d, dirs, files in os.walk(root):
        for name in sorted(dirs + files):
            p = os.path.join(d, name)
            st = os.lstat(p)
            out.append((os.path.relpath(p, root), st.st_mode, st.st_size if os.path.isfile(p) else -1))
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
    for name, text in (("s.txt", "60 tap obj1\n"), ("notslot.txt", "hello\n"), ("afile", "x\n"),
                       ("ro.wav", "kept\n"), ("late.txt", "400 tap no_such_element\n")):
        with open(os.path.join(tmp, name), "w") as f:
            f.write(text)
    # A file the user made read-only is kept even from root; a FIFO or a link that leads
    # nowhere is no file to replace.
    os.chmod(os.path.join(tmp, "ro.wav"), 0o444)
    os.mkfifo(os.path.join(tmp, "fifo.wav"))
    os.symlink("nowhere/x.wav", os.path.join(tmp, "dangling.wav"))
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
        (["o.wav", "--seconds", "0.00001"], "--seconds 0.00001 is less than one frame: at 30 fps a frame lasts 0.033333 s"),
        (["o.wav", "--seconds", "0.03", "--tempo", "5"], "is less than one frame"),
        (["ro.wav"], "cannot write ro.wav: the file is read-only"),
        # Before the rhythm runs: the script's fault at its frame 400 is never reached.
        (["ro.wav", "--script", "late.txt"], "cannot write ro.wav: the file is read-only"),
        (["fifo.wav"], "cannot write fifo.wav: it is a FIFO, not a regular file"),
        (["dangling.wav"], "cannot write dangling.wav: it is a link that leads nowhere"),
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
    # 96 ticks a quarter note, a step (8 frames) 48, a frame (a nudge) 6; a loop of 69 frames,
    # begun on step 1 (frame 4 of the loop, tick 0).
    want = sorted((6 * (loop * 69 + (x // 16 - 4) % 69), 36 if cell < 20 else 38)
                  for loop in range(2) for cell, x in CHOBY.items())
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
        # Room for the header and a little audio; the write past it fails with EFBIG. The
        # signal that would otherwise end the process is at its default, as a shell's
        # `ulimit -f` leaves it: the app itself must set it aside.
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))

    # A lossy file is measured in a first pass before it is written: fewer loops suffice.
    for out, loops in (("good.wav", "4000"), ("good.mid", "4000"), ("good.opus", "100")):
        r = run([out, "--slot", "1", "--loops", loops, "--data", d], tmp, small_disk)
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
    r = run(["loop.mp3", "--slot", "2", "--seamless", "--data", d], tmp)
    check(r.returncode == 0, f"a seamless MP3 failed: {r.stderr}")
    check("seamless only in players that read the MP3's gapless header" in r.stdout, f"no gapless caveat: {r.stdout!r}")
    check("true peak" in r.stdout, f"no true peak for a lossy file: {r.stdout!r}")
    os.remove(os.path.join(tmp, "loop.mp3"))
    r = run(["loop.flac", "--slot", "2", "--seamless", "--data", d], tmp)
    check("gapless" not in r.stdout and "true peak" not in r.stdout, f"a FLAC's summary: {r.stdout!r}")
    os.remove(os.path.join(tmp, "loop.flac"))
    r = run(["empty.wav", "--loops", "1", "--data", d], tmp)
    check(r.returncode == 0, f"an empty rhythm failed: {r.stderr}")
    check(r.stderr.startswith("stepbeat: warning: nothing sounds in empty.wav"), f"no warning: {r.stderr!r}")
    check("0 sounds started" in r.stdout, r.stdout)
    check(sorted(os.listdir(tmp)) == ["beat.flac", "data", "empty.wav"], f"files: {sorted(os.listdir(tmp))}")


def temp_files(d, name):
    return sorted(n for n in os.listdir(d) if n.startswith("." + name + ".tmp-"))


def start_long_export(tmp, d, name):
    """A day-long export, once its temporary file has begun to fill (the app's own sign
    that it is writing), or None if it never did."""
    p = subprocess.Popen([binary, "export", name, "--slot", "1", "--seconds", "86400", "--data", d], cwd=tmp,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and p.poll() is None:
        temps = temp_files(tmp, name)
        if temps and os.path.getsize(os.path.join(tmp, temps[0])) > 0:
            return p
        time.sleep(0.005)
    p.kill()
    p.communicate()
    check(False, f"{name}: no temporary file filled within 60 s (status {p.returncode})")
    return None


def links(tmp):
    d = os.path.join(tmp, "data")
    os.makedirs(d)
    slot_file(os.path.join(d, "save1.ini"), CHOBY, 1102, [KICK1, SNARE, 34])
    real = os.path.join(tmp, "real")
    os.makedirs(real)
    target = os.path.join(real, "beat.wav")
    with open(target, "w") as f:
        f.write("old\n")
    os.chmod(target, 0o640)
    os.symlink("real/beat.wav", os.path.join(tmp, "link.wav"))
    r = run(["link.wav", "--slot", "1", "--loops", "1", "--data", d], tmp)
    check(r.returncode == 0, f"an export through a link failed: {r.stderr}")
    link = os.path.join(tmp, "link.wav")
    check(os.path.islink(link) and os.readlink(link) == "real/beat.wav", "the link was replaced")
    with open(target, "rb") as f:
        check(f.read(4) == b"RIFF", "the link's file does not hold the export")
    check(os.stat(target).st_mode & 0o7777 == 0o640, f"the file's mode became {oct(os.stat(target).st_mode)}")
    check(temp_files(tmp, "link.wav") == [] and temp_files(real, "beat.wav") == [], "a temporary file was left")
    # A link to a file the user made read-only: kept, link and file.
    os.chmod(target, 0o444)
    before = os.stat(target)
    r = run(["link.wav", "--slot", "1", "--loops", "1", "--data", d], tmp)
    check(r.returncode == 2 and "the file is read-only" in r.stderr, f"a link to a read-only file: {r.returncode} {r.stderr!r}")
    after = os.stat(target)
    check((after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns), "the read-only file was replaced")


def signals(tmp):
    d = os.path.join(tmp, "data")
    os.makedirs(d)
    slot_file(os.path.join(d, "save1.ini"), CHOBY, 1102, [KICK1, SNARE, 34])
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        name = f"long-{sig.name}.wav"
        p = start_long_export(tmp, d, name)
        if not p:
            continue
        p.send_signal(sig)
        p.communicate(timeout=60)
        check(p.returncode == -sig, f"{sig.name}: status {p.returncode}, not ended by the signal")
        check(temp_files(tmp, name) == [], f"{sig.name}: left {temp_files(tmp, name)}")
        check(not os.path.exists(os.path.join(tmp, name)), f"{sig.name}: a file was written")

    # SIGKILL lets nothing run: its temporary file stays until the next export to the name
    # finds it unlocked and more than a minute old. One that a running export holds, a young
    # one, and another name's are left alone.
    p = start_long_export(tmp, d, "beat.wav")
    if not p:
        return
    p.kill()
    p.communicate(timeout=60)
    killed = temp_files(tmp, "beat.wav")
    check(len(killed) == 1, f"SIGKILL left {killed}")
    old = time.time() - 120
    for n in killed:
        os.utime(os.path.join(tmp, n), (old, old))
    kept = {}
    for n, age in ((".beat.wav.tmp-HELD01", old), (".beat.wav.tmp-Young1", None), (".other.wav.tmp-OTHER1", old)):
        path = os.path.join(tmp, n)
        with open(path, "w") as f:
            f.write("x")
        if age:
            os.utime(path, (age, age))
        kept[n] = path
    held = os.open(kept[".beat.wav.tmp-HELD01"], os.O_RDONLY)
    fcntl.flock(held, fcntl.LOCK_EX)
    r = run(["beat.wav", "--slot", "1", "--loops", "1", "--data", d], tmp)
    os.close(held)
    check(r.returncode == 0, f"the next export failed: {r.stderr}")
    left = temp_files(tmp, "beat.wav") + temp_files(tmp, "other.wav")
    check(left == sorted([".beat.wav.tmp-HELD01", ".beat.wav.tmp-Young1", ".other.wav.tmp-OTHER1"]), f"left {left}")


def step_one(tmp):
    import mido

    aubio = shutil.which("aubioonset")
    check(aubio is not None, "aubioonset not found (Debian: aubio-tools)")
    if not aubio:
        return
    d = os.path.join(tmp, "data")
    os.makedirs(d)
    # Step 1 and step 6 of track 1 on a kick, the full loop of 80 frames at 30 fps (1600
    # samples a frame): step 6 stands 40 frames after step 1.
    slot_file(os.path.join(d, "save1.ini"), {1: 64, 6: 704}, 1280, [KICK1, SNARE, 34])
    r = run(["beat.wav", "--slot", "1", "--loops", "2", "--data", d], tmp)
    check(r.returncode == 0, f"export failed: {r.stderr}")
    out = subprocess.run([aubio, "-T", "samples", "-i", os.path.join(tmp, "beat.wav")], capture_output=True,
                         text=True, timeout=60)
    got = [float(v) for v in out.stdout.split()]
    want = [0, 64000, 128000, 192000]
    # aubio places an onset within a few hundred samples; step 1 a sixteenth late was 6400 out.
    check(len(got) == len(want) and all(abs(g - w) <= 600 for g, w in zip(got, want)),
          f"onsets at {got}, not at {want}")
    r = run(["beat.mid", "--slot", "1", "--loops", "2", "--data", d], tmp)
    check(r.returncode == 0, f"MIDI export failed: {r.stderr}")
    tick, notes = 0, []
    for msg in mido.MidiFile(os.path.join(tmp, "beat.mid")).tracks[0]:
        tick += msg.time
        if msg.type == "note_on" and msg.velocity > 0:
            notes.append(tick)
    # 6 ticks a frame: step 6 on tick 240, the second loop from tick 480; a step is an
    # eighth note, so every note of this grid falls on an eighth (48 ticks).
    check(notes == [0, 240, 480, 720], f"notes at ticks {notes}")
    check(all(t % 48 == 0 for t in notes), f"notes off the beat grid: {notes}")


def decoded_peaks(path):
    """The sample peak and the true peak (dBTP) of a file as ffmpeg decodes it."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "f32le", "-acodec", "pcm_f32le", "-"],
                         capture_output=True, timeout=120).stdout
    import array
    samples = array.array("f")
    samples.frombytes(raw[: len(raw) // 4 * 4])
    sample_peak = max((abs(v) for v in samples), default=0.0)
    meter = subprocess.run(["ffmpeg", "-nostats", "-i", path, "-af", "ebur128=peak=true", "-f", "null", "-"],
                           capture_output=True, text=True, timeout=120).stderr
    lines = meter.splitlines()
    true_peak = None
    for i, line in enumerate(lines):
        if line.strip() == "True peak:" and i + 1 < len(lines):
            true_peak = float(lines[i + 1].split()[1])
    return sample_peak, true_peak


def lossy_peak(tmp):
    check(shutil.which("ffmpeg") is not None, "ffmpeg not found (Debian: ffmpeg)")
    if not shutil.which("ffmpeg"):
        return
    d = os.path.join(tmp, "data")
    os.makedirs(d)

    def export_and_decode(name, *args):
        """An export, and the peaks of what it wrote as ffmpeg decodes it (None if it failed)."""
        r = run([name, *args], tmp)
        return r, decoded_peaks(os.path.join(tmp, name)) if r.returncode == 0 else None

    # Every export and its decoding is on its own: they run side by side, checked in order.
    # All thirty steps on, three crashes or three snares stacked at tempo 10 (slots 4 and 5).
    every_step = {i: 64 + 128 * ((i - 1) % 20) for t in range(3) for i in range(t * 20 + 1, t * 20 + 11)}
    for slot, sound in ((4, 32), (5, 47)):
        slot_file(os.path.join(d, f"save{slot}.ini"), every_step, 1280, [sound] * 3, level=10)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        rock = [(name, pool.submit(export_and_decode, name, "--preset", "rock", "--data", d))
                for name in ("rock.opus", "rock.mp3", "rock.ogg", "rock.wav")]
        loud = [(f"loud-{sound}.{kind}", sound, pool.submit(export_and_decode, f"loud-{sound}.{kind}", "--slot",
                                                            str(slot), "--loops", "4", "--data", d))
                for slot, sound in ((4, 32), (5, 47)) for kind in ("opus", "mp3", "ogg")]
        # Rock, the loudest built-in rhythm: its WAV peaks at -0.6 dBFS with inter-sample
        # peaks at full scale; decoded unlowered, its Opus reached +1 dBTP.
        for name, done in rock:
            r, peaks = done.result()
            check(r.returncode == 0, f"{name}: {r.stderr}")
            if r.returncode != 0:
                continue
            sample_peak, true_peak = peaks
            if name.endswith(".wav"):
                check("true peak" not in r.stdout, f"the WAV was measured for headroom: {r.stdout!r}")
                check(sample_peak > 0.9, f"the WAV was lowered: peak {sample_peak}")
                continue
            check("true peak -1 dBTP, lowered by" in r.stdout, f"{name}: {r.stdout!r}")
            check(sample_peak < 1.0, f"{name}: decoded samples reach {sample_peak}")
            check(true_peak is not None and true_peak <= -0.1, f"{name}: decoded true peak {true_peak} dBTP")
        # Every step loud: the limiter works hard and MP3 and Vorbis overshoot by more than
        # the headroom (decoded at 1.05 before); read back, the file is written again
        # lower, so no decoded sample reaches full scale.
        for name, sound, done in loud:
            r, peaks = done.result()
            check(r.returncode == 0, f"{name}: {r.stderr}")
            if r.returncode == 0:
                check(peaks[0] < 1.0, f"{name} of sound {sound} on every step decodes to {peaks[0]}")


def shared_code(tmp, d, slot):
    """The code the saves screen's share button makes of slot `slot`'s rhythm, loaded by a tap."""
    script = os.path.join(tmp, "share.txt")
    with open(script, "w") as f:
        f.write(f"60 tap goto_training_o\n64 tap save{slot}_o\n80 tap share_o\n")
    trace = os.path.join(tmp, "share.jsonl")
    subprocess.run([binary, "--headless", "--script", script, "--trace", trace, "--data", d], check=True, timeout=60)
    import json
    with open(trace) as f:
        links = [c[len("share "):] for line in f for c in json.loads(line)["platform"] if c.startswith("share ")]
    check(len(links) == 1, f"the share button made {links}")
    return links[0]


def code(tmp):
    d = os.path.join(tmp, "data")
    os.makedirs(d)
    slot_file(os.path.join(d, "save5.ini"), CHOBY, 1102, [KICK1, SNARE, 34], level=7)
    link = shared_code(tmp, d, 5)
    c = link.split("#beat=")[1]
    for out, extra in (("a.wav", []), ("s.wav", ["--seamless", "--loops", "4"]), ("m.mid", [])):
        r = run([out, "--slot", "5", "--data", d] + extra, tmp)
        check(r.returncode == 0, f"{out} of the slot: {r.stderr}")
        for source in (c, link):
            r = run(["code-" + out, "--code", source, "--data", d] + extra, tmp)
            check(r.returncode == 0, f"{out} of {source}: {r.stderr}")
            with open(os.path.join(tmp, out), "rb") as a, open(os.path.join(tmp, "code-" + out), "rb") as b:
                check(a.read() == b.read(), f"{out}: the export of {source} is not the slot's")
    cases = [
        (c[:-4], "--code takes a beat code or its link: "),
        (c[:10] + ("A" if c[10] != "A" else "B") + c[11:], "--code takes a beat code or its link: "),
        ("https://example.org/#beat=", "--code takes a beat code or its link: "),
        ("not a code!", "--code takes a beat code or its link: "),
    ]
    before = listing(tmp)
    for bad, want in cases:
        r = run(["bad.wav", "--code", bad, "--data", d], tmp)
        lines = r.stderr.splitlines()
        check(r.returncode == 2, f"{bad!r}: status {r.returncode}")
        check(len(lines) == 1 and lines[0].startswith("stepbeat: " + want), f"{bad!r}: {r.stderr!r}")
        check(listing(tmp) == before, f"{bad!r}: the directory changed")
    r = run(["bad.wav", "--code", c, "--slot", "5", "--data", d], tmp)
    check(r.returncode == 2 and "cannot be combined" in r.stderr, f"--code with --slot: {r.stderr!r}")


with tempfile.TemporaryDirectory() as tmp:
    {"bad-input": bad_input, "midi": midi, "failed-write": failed_write, "summary": summary, "links": links,
     "signals": signals, "step-one": step_one, "lossy-peak": lossy_peak, "code": code}[case](tmp)
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
