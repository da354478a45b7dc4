"""What the window tests share: a display of their own, a folder for their evidence,
reading a trace, and where the app's elements stand.

As a program, it runs a command inside an X display of its own:

    window_support.py [--screen WxHxD] -- COMMAND ARGS...

Xvfb picks a free display number itself and says which (-displayfd), so tests run side
by side without racing for one as `xvfb-run -a` does. The command's exit status is
passed on; the server is stopped after it. Needs Xvfb (Debian package xvfb).
"""
import contextlib
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREENS_HEADING = "Screens, by the world x of their left edges"


def screens(stepbeat, env):
    """The app's screens as its help lists them: {name: the world x of its left edge}."""
    text = subprocess.run([stepbeat, "--help"], check=True, capture_output=True, text=True, env=env,
                          timeout=60).stdout.splitlines()
    at = next(i for i, l in enumerate(text) if l.startswith(SCREENS_HEADING))
    out = {}
    for line in text[at + 1:]:
        if not line.startswith("  "):
            break
        name, x = line.split(":")
        out[name.strip()] = float(x)
    if not out:
        raise SystemExit("FAIL: the help lists no screens")
    return out


class Boxes(dict):
    """Element kinds' touch boxes, and the screens' left edges they stand between."""
    screens = {}


class Trace:
    """A trace read while the app writes it: each read parses only the lines added since
    the last, so waiting on a long run costs no more than reading it once (a test that
    read the whole file at every poll spent most of its time in the JSON parser)."""

    def __init__(self, path):
        self.path, self.lines, self._read, self._rest = path, [], 0, b""

    def read(self):
        """Every complete line so far (a line being written is left out)."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self._read)
                data = f.read()
        except FileNotFoundError:
            return self.lines
        self._read += len(data)
        *complete, self._rest = (self._rest + data).split(b"\n")
        self.lines.extend(json.loads(l) for l in complete if l.strip())
        return self.lines


def trace_lines(path):
    """The trace's complete lines (a line being written is left out)."""
    return Trace(path).read()


def element_boxes(stepbeat, env, workdir):
    """Every element's touch box, from a headless trace of the sequencer's first frames,
    with the screens' left edges from the help."""
    subprocess.run([stepbeat, "--headless", "--frames", "56", "--trace", workdir + "/places.jsonl", "--data",
                    workdir + "/d0"], check=True, capture_output=True, env=env)
    boxes = Boxes({e["kind"]: e["box"] for e in trace_lines(workdir + "/places.jsonl")[55]["elements"]})
    boxes.screens = screens(stepbeat, env)
    return boxes


def screen_centre(boxes, kind):
    """The middle of an element's box on the screen whose range holds it."""
    l, t, r, b = boxes[kind]
    camera = max(c for c in boxes.screens.values() if c <= l)
    return (l + r) / 2 - camera, (t + b) / 2


# The fastest tempo, and script lines that reach it: TEMPO + tapped from the frame after
# the sequencer's first, every other frame, up to the last level. Waits and holds are
# counted in frames, so a window test that plays fastest waits least. They are five
# counted taps: the advertisement comes up again (over the one the sequencer opened
# with, which is still up: one card), and the taps after count as they did.
FASTEST_RATE = 55
FASTEST_TEMPO = "".join(f"{51 + 2 * n} tap spd_plus\n" for n in range(5))
FASTEST_FROM = 61  # the first frame free for the script's own taps


def evidence_dir(test):
    """The test's own temporary folder, where its screenshots and traces go: parallel
    runs never share one. Call keep_or_remove() with it at the end."""
    return tempfile.mkdtemp(prefix=f"stepbeat-{test}-")


def keep_or_remove(folder, failed):
    """A passing test's folder is removed; a failing one's is kept and named."""
    if failed:
        print(f"evidence (screenshots, traces) kept in {folder}")
    else:
        shutil.rmtree(folder, ignore_errors=True)


_traces = {}


def wait_on_trace(app, trace, what, test, evidence, seconds=60):
    """The window's trace lines once test(lines) holds, read as the window writes them;
    the test fails when the app ends first or never shows it (the deadline only bounds a
    window that stopped). `trace` is a Trace or a path (read on from the last wait on it
    for the same app)."""
    reader = trace if isinstance(trace, Trace) else _traces.setdefault((app.pid, trace), Trace(trace))
    deadline = time.time() + seconds
    while time.time() < deadline:
        if app.poll() is not None:
            raise SystemExit(f"FAIL: the app ended ({app.returncode}) before it showed {what} (evidence in {evidence})")
        lines = reader.read()
        if lines and test(lines):
            return list(lines)
        time.sleep(0.02)
    raise SystemExit(f"FAIL: the window never showed {what} (evidence in {evidence})")


def window_id(app, trace, env, evidence, seconds=60):
    """The app's X window: looked for once the trace shows its first frame drawn (the
    window is up by then), and again a frame later while it is not found. (xdotool's own
    search --sync looks twice a second: up to half a second lost at every start.)"""
    reader = trace if isinstance(trace, Trace) else _traces.setdefault((app.pid, trace), Trace(trace))
    deadline = time.time() + seconds
    seen = wait_on_trace(app, reader, "its first frame", lambda lines: True, evidence, seconds)[-1]["frame"]
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", "^stepbeat$"], capture_output=True, text=True,
                               env=env).stdout.split()
        if found:
            return found[0]
        seen = wait_on_trace(app, reader, f"a frame after {seen}", lambda lines: lines[-1]["frame"] > seen, evidence,
                             max(deadline - time.time(), 0.1))[-1]["frame"]
    raise SystemExit(f"FAIL: no window named stepbeat in {env.get('DISPLAY')} (evidence in {evidence})")


@contextlib.contextmanager
def own_display(screen="1280x800x24", timeout=30):
    """An Xvfb server of this process's own; yields its DISPLAY value (":N")."""
    if not shutil.which("Xvfb"):
        raise SystemExit("FAIL: Xvfb is not installed (Debian package xvfb); the window test cannot run")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    os.close(write_end)
    try:
        # The server writes its number once it takes connections; a slow machine may
        # take a while, a server that fails closes the pipe.
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], timeout)
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                server.kill()
                raise SystemExit("FAIL: Xvfb did not start: " + server.communicate()[1].decode(errors="replace")[-500:])
            number += chunk
        yield ":" + number.decode().strip()
    finally:
        os.close(read_end)
        if server.poll() is None:
            server.send_signal(signal.SIGTERM)
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()


def main(argv):
    screen = "1280x800x24"
    if argv[:1] == ["--screen"]:
        screen, argv = argv[1], argv[2:]
    if argv[:1] != ["--"] or len(argv) < 2:
        sys.exit("usage: window_support.py [--screen WxHxD] -- COMMAND ARGS...")
    # Stopped (a test's timeout), the server is stopped too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    with own_display(screen) as display:
        # No X authority file is needed: the server listens on its local socket only.
        env = dict(os.environ, DISPLAY=display)
        env.pop("XAUTHORITY", None)
        return subprocess.run(argv[1:], env=env).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
