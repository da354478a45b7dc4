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


def trace_lines(path):
    """The trace's complete lines (a line being written is left out)."""
    with open(path) as f:
        return [json.loads(l) for l in f.read().splitlines() if l.endswith("}")]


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


def wait_on_trace(app, trace, what, test, evidence, seconds=60):
    """The window's trace lines once test(lines) holds, read as the window writes them;
    the test fails when the app ends first or never shows it (the deadline only bounds a
    window that stopped)."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if app.poll() is not None:
            raise SystemExit(f"FAIL: the app ended ({app.returncode}) before it showed {what} (evidence in {evidence})")
        if os.path.exists(trace):
            lines = trace_lines(trace)
            if lines and test(lines):
                return lines
        time.sleep(0.05)
    raise SystemExit(f"FAIL: the window never showed {what} (evidence in {evidence})")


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
