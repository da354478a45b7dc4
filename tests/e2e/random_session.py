#!/usr/bin/env python3
"""Writes a seeded random tap session as a --headless script.

usage: random_session.py SEED FRAMES > session.script

The session goes over all three screens and stays on what a hand can always reach: taps
and holds on the controls that never move, and raw presses, slides and releases anywhere
on the screen shown (which reach the step cells wherever nudging has put them, stacked
ones included). It keeps track of the screen each tap leads to. On the saves screen it
taps the slots (loads) and holds them for 1 to 75 frames; a hold of 59 frames or more
opens the name prompt in the frame after its 59th, and the script answers it 2 to 8
frames later with a name (hostile ones among them) or a cancel, never when no prompt is
open. The same seed always gives the same script, so its trace can be kept as a record
of the app's behaviour.
"""
import random
import sys

# Controls that stay where the layout puts them, by screen; the navigation buttons and
# the screen each leads to.
FIXED = {
    "seq": ["stop_play_o", "go_left_o", "go_right_o", "spd_plus", "spd_minus", "end_plus", "end_minus",
            "hold_to_reset", "choby_o", "rock_o", "house_o", "balady_o", "zafa"],
    "snd": ["choice_1_o", "choice_2_o", "choice_3_o"] + [f"snd{i}_o" for i in range(1, 51)],
    "saves": [f"save{n}_o" for n in range(1, 11)] + ["promo_1_o", "promo_2_o"],
}
# Held frames on a slot: loads up to 29, nothing 30..58, the prompt from 59 on.
SLOT_HOLDS = [1, 2, 3, 12, 29, 30, 31, 45, 58, 59, 60, 75]
PROMPT_AT = 59  # the prompt opens this many frames after the press
# Names the INI form, the '#' rule and the drawing have to carry.
NAMES = ["Rock steady", "it's #1", 'He said "go"', "a;b=c", "[SAVE]", "back\\slash\\", "caf\u00e9 \u0440\u0438\u0442\u043c",
         "  both ends  ", " ", "#", "=", ";", "#one#two#three", "%41%", "\u65e5\u672c\u306e\u30ea\u30ba\u30e0", "W" * 60,
         "tab\tinside", "emoji \U0001F941", ""]
NAV = {"seq": [("go_to_snd_room", "snd"), ("goto_training_o", "saves")], "snd": [("go_to_main_room", "seq")],
       "saves": [("go_to_main_o", "seq")]}
# Raw presses stay off the navigation buttons (screen coordinates: left, top, right,
# bottom), so that the script always knows the screen it is on.
NAV_AREAS = {"seq": [(24, 604, 332, 684), (948, 604, 1256, 684)], "snd": [(16, 80, 176, 160)],
             "saves": [(16, 14, 212, 94)]}
FIRST_FRAME = 50  # the sequencer screen's first frame
SCREEN_W, SCREEN_H = 1280, 720


def point(rnd, screen, y0, y1):
    while True:
        x, y = rnd.randrange(SCREEN_W), rnd.randrange(y0, y1)
        if not any(l - 2 <= x <= r + 2 and t - 2 <= y <= b + 2 for l, t, r, b in NAV_AREAS[screen]):
            return x, y


def session(seed, frames):
    rnd = random.Random(seed)
    lines = [f"# random session, seed {seed}, {frames} frames"]
    f = FIRST_FRAME + rnd.randrange(4)
    screen = "seq"
    while f < frames - 2:
        roll = rnd.random()
        if roll < 0.06:
            kind, screen = rnd.choice(NAV[screen])
            lines.append(f"{f} tap {kind}")
            f += rnd.randrange(1, 14)
            continue
        if roll < 0.85 and 0.45 <= roll and not FIXED[screen]:
            roll = 0.9  # nothing fixed to tap here: a press anywhere
        if roll < 0.45:
            # A tap somewhere on the grid: press, maybe slide, release.
            x, y = point(rnd, screen, 150, 600)
            lines.append(f"{f} press {x} {y}")
            held = rnd.choice([1, 1, 1, 2, 3])
            if rnd.random() < 0.2:
                lines.append(f"{f + 1} move {min(SCREEN_W - 1, x + rnd.randrange(-200, 200))} {y}")
                held = max(held, 2)
            lines.append(f"{f + held} release")
            f += held + rnd.randrange(1, 4)
        elif roll < 0.85:
            kind = rnd.choice(FIXED[screen])
            if kind.startswith("save"):
                k = rnd.choice(SLOT_HOLDS)
                lines.append(f"{f} hold {kind} {k}")
                end = f + k + 1
                if k >= PROMPT_AT:
                    answer = f + PROMPT_AT + rnd.randrange(2, 9)
                    if rnd.random() < 0.2:
                        lines.append(f"{answer} prompt-cancel")
                    else:
                        name = rnd.choice(NAMES)
                        if rnd.random() < 0.3:
                            name = "".join(rnd.choice(NAMES) for _ in range(2))
                        lines.append(f"{answer} prompt {name}")
                    end = max(end, answer + 1)
                f = end + rnd.randrange(0, 4)
            elif kind == "hold_to_reset":
                k = rnd.choice([3, 20, 49, 50, 51, 60])
                lines.append(f"{f} hold {kind} {k}")
                if k >= 50:
                    screen = "seq"  # the reset shows the sequencer screen again
                f += k + 1
            else:
                lines.append(f"{f} tap {kind}")
                f += rnd.randrange(1, 6)
        elif roll < 0.95:
            # A press anywhere, including the empty parts of the screen.
            x, y = point(rnd, screen, 0, SCREEN_H)
            lines.append(f"{f} press {x} {y}")
            lines.append(f"{f + 1} release")
            f += 2 + rnd.randrange(3)
        else:
            f += rnd.randrange(10, 60)  # listen for a while
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.stdout.write(session(int(sys.argv[1]), int(sys.argv[2])))
