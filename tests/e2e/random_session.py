#!/usr/bin/env python3
"""Writes a seeded random tap session as a --headless script.

usage: random_session.py SEED FRAMES > session.script

The session stays on what a hand can always reach: taps and holds on the controls that
never move, and raw presses, slides and releases anywhere on the screen (which reach the
step cells wherever nudging has put them, stacked ones included). The same seed always
gives the same script, so its trace can be kept as a record of the app's behaviour.
"""
import random
import sys

# Controls of the sequencer screen that stay where the layout puts them.
FIXED = ["stop_play_o", "go_left_o", "go_right_o", "spd_plus", "spd_minus", "end_plus", "end_minus",
         "hold_to_reset"]
FIRST_FRAME = 50  # the sequencer screen's first frame
SCREEN_W, SCREEN_H = 1280, 720


def session(seed, frames):
    rnd = random.Random(seed)
    lines = [f"# random session, seed {seed}, {frames} frames"]
    f = FIRST_FRAME + rnd.randrange(4)
    while f < frames - 2:
        roll = rnd.random()
        if roll < 0.45:
            # A tap somewhere on the grid: press, maybe slide, release.
            x, y = rnd.randrange(SCREEN_W), rnd.randrange(150, 600)
            lines.append(f"{f} press {x} {y}")
            held = rnd.choice([1, 1, 1, 2, 3])
            if rnd.random() < 0.2:
                lines.append(f"{f + 1} move {min(SCREEN_W - 1, x + rnd.randrange(-200, 200))} {y}")
                held = max(held, 2)
            lines.append(f"{f + held} release")
            f += held + rnd.randrange(1, 4)
        elif roll < 0.85:
            kind = rnd.choice(FIXED)
            if kind == "hold_to_reset":
                k = rnd.choice([3, 20, 49, 50, 51, 60])
                lines.append(f"{f} hold {kind} {k}")
                f += k + 1
            else:
                lines.append(f"{f} tap {kind}")
                f += rnd.randrange(1, 6)
        elif roll < 0.95:
            # A press anywhere, including the empty parts of the screen.
            lines.append(f"{f} press {rnd.randrange(SCREEN_W)} {rnd.randrange(SCREEN_H)}")
            lines.append(f"{f + 1} release")
            f += 2 + rnd.randrange(3)
        else:
            f += rnd.randrange(10, 60)  # listen for a while
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.stdout.write(session(int(sys.argv[1]), int(sys.argv[2])))
