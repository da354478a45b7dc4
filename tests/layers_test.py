#!/usr/bin/env python3
"""Every include in src/ points down the layers, or stays in its own folder.

usage: layers_test.py SRC_DIR
       layers_test.py --planted SRC_DIR   the check itself: in a copy of SRC_DIR, each of a
                                          few wrong-way includes planted alone must fail it

A folder's allowed includes are listed below; a lower layer never names a higher one,
and no two folders include each other; nothing includes a host (src/hosts/), and only
SDL's backends and the desktop host include SDL. Relative includes are resolved against the
including file's folder.
"""
import os
import re
import shutil
import sys
import tempfile

BASE = {"platform"}
LAYERS = {
    "platform": BASE,
    "platform/headless": BASE | {"platform/headless"},
    "platform/sdl": BASE | {"platform/sdl"},
    "platform/sndfile": BASE | {"platform/sndfile"},
    "platform/web": BASE | {"platform/web"},
    # The painter, its palette and the looks screens share: under every screen's pictures,
    # and knowing none of them (no place, no element, no screen).
    "paint": BASE | {"paint"},
    "model": BASE | {"model"},
    # Each subsystem owns its screen: its places, its builder and its pictures, painted
    # with paint/.
    "sounds": BASE | {"model", "paint", "sounds"},
    "sequencer": BASE | {"model", "paint", "sounds", "sequencer"},
    "presets": BASE | {"model", "paint", "sounds", "sequencer", "presets"},
    "saves": BASE | {"model", "paint", "sounds", "sequencer", "saves"},
    "shell": BASE | {"model", "paint", "sounds", "sequencer", "presets", "saves", "shell"},
}
# app/ is what every host shares: every layer and the headless backends, no host's own.
LAYERS["app"] = set().union(*(LAYERS[k] for k in ("platform/headless", "shell"))) | {"app"}
# Each host sits on the app and the backends it runs on; nothing includes a host.
LAYERS["hosts/desktop"] = LAYERS["app"] | {"platform/sdl", "platform/sndfile", "hosts/desktop"}
LAYERS["hosts/web"] = LAYERS["app"] | {"platform/web", "hosts/web"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# SDL's headers, only where the window is: its backends and the desktop host.
SDL_INCLUDE = re.compile(r'^\s*#\s*include\s+<(SDL2?/)?SDL[^>]*>')
SDL_LAYERS = {"platform/sdl", "hosts/desktop"}


def folder_of(rel_path):
    """The layer a path under src/ belongs to: its deepest listed folder."""
    d = os.path.dirname(rel_path) or "."
    while d not in LAYERS:
        if d in ("", "."):
            return None
        d = os.path.dirname(d) or "."
    return d


def main(src):
    faults = []
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".hpp", ".cpp", ".h")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            layer = folder_of(rel)
            if layer is None:
                faults.append(f"{rel}: in a folder that no layer lists")
                continue
            with open(path, encoding="utf-8") as f:
                for n, line in enumerate(f, 1):
                    if SDL_INCLUDE.match(line) and layer not in SDL_LAYERS:
                        faults.append(f"{rel}:{n}: {layer}/ includes SDL")
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if not os.path.exists(os.path.join(src, target)):
                        target = os.path.normpath(os.path.join(os.path.dirname(rel), target))
                    to = folder_of(target)
                    if to is None or to not in LAYERS[layer]:
                        faults.append(f"{rel}:{n}: {layer}/ includes {m.group(1)} ({to}/)")
    for f in faults:
        print(f)
    print(f"{len(faults)} includes point the wrong way")
    return 1 if faults else 0


# Includes that point the wrong way, each into a folder of the layers above: the painter
# naming a screen's places, a screen's pictures naming the shell's, the model naming the
# painter, a lower subsystem naming a higher one.
PLANTED = [
    ("paint/looks.cpp", "sequencer/places.hpp"),
    ("saves/art.cpp", "shell/art.hpp"),
    ("model/screens.hpp", "paint/image_def.hpp"),
    ("sounds/art.cpp", "saves/places.hpp"),
]


def planted(src):
    """Each planted include alone fails the check, naming its file."""
    missed = []
    for where, target in PLANTED:
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "src")
            shutil.copytree(src, copy)
            with open(os.path.join(copy, where), "a", encoding="utf-8") as f:
                f.write(f'#include "{target}"\n')
            with open(os.devnull, "w") as quiet:
                out, sys.stdout = sys.stdout, quiet
                try:
                    failed = main(copy) != 0
                finally:
                    sys.stdout = out
            if not failed:
                missed.append(f"{where} including {target} was not caught")
    for m in missed:
        print("FAIL:", m)
    print(f"{len(PLANTED) - len(missed)} of {len(PLANTED)} planted includes caught")
    return 1 if missed else 0


if __name__ == "__main__":
    if sys.argv[1] == "--planted":
        sys.exit(planted(sys.argv[2]))
    sys.exit(main(sys.argv[1]))
