#!/usr/bin/env python3
"""fonts.py SRC_DIR FONT_DIR OUT_DIR: the page's three DejaVu faces, cut to the characters
the app draws and shipped as WOFF2 (OUT_DIR/DejaVuSans.woff2, ...).

The characters: printable ASCII and Latin-1 (the app's fixed texts, sound labels, digits
and readouts, and what a user types into a slot name most often), the common punctuation
of General Punctuation, and every other character a string of the app's sources spells
(the readouts' fractions and minus, the ellipsis, the play sign). Anything else a user
types is drawn by the browser in the system's sans (the page's fonts name it after ours).
Layout features and hinting are kept, so that texts are drawn as the full faces draw them.
Needs fontTools and brotli (Debian's python3-fonttools, python3-brotli).
"""
import os
import re
import sys

from fontTools import subset

FACES = ['DejaVuSans.ttf', 'DejaVuSans-Bold.ttf', 'DejaVuSansMono.ttf']
RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x2027), (0x2030, 0x203A), (0x20AC, 0x20AC), (0x2122, 0x2122),
          (0xFFFD, 0xFFFD)]
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"')
ESCAPES = re.compile(rb'(?:\\x[0-9A-Fa-f]{2})+')


def source_characters(src):
    """Characters beyond ASCII in the string literals of the app's C++ sources, written
    as UTF-8 or as \\x escapes of UTF-8."""
    found = set()
    for dirpath, _, filenames in os.walk(os.path.join(src, 'src')):
        for fn in filenames:
            if not fn.endswith(('.cpp', '.hpp')):
                continue
            with open(os.path.join(dirpath, fn), encoding='utf-8') as f:
                text = f.read()
            for lit in LITERAL.findall(text):
                for ch in lit:
                    if ord(ch) > 0x7E:
                        found.add(ord(ch))
                for run in ESCAPES.findall(lit.encode('utf-8')):
                    raw = bytes(int(run[i + 2:i + 4], 16) for i in range(0, len(run), 4))
                    try:
                        found.update(ord(c) for c in raw.decode('utf-8'))
                    except UnicodeDecodeError:
                        pass  # bytes that are no text (a byte-order mark's parts)
    # A BOM is never drawn.
    found.discard(0xFEFF)
    return found


def characters(src):
    chars = set()
    for lo, hi in RANGES:
        chars.update(range(lo, hi + 1))
    return sorted(chars | source_characters(src))


def main(src, font_dir, out):
    os.makedirs(out, exist_ok=True)
    chars = characters(src)
    for face in FACES:
        options = subset.Options()
        options.flavor = 'woff2'
        options.layout_features = ['*']
        options.name_IDs = ['*']
        options.notdef_outline = True
        font = subset.load_font(os.path.join(font_dir, face), options)
        sub = subset.Subsetter(options)
        sub.populate(unicodes=chars)
        sub.subset(font)
        target = os.path.join(out, face.replace('.ttf', '.woff2'))
        subset.save_font(font, target + '.tmp', options)
        os.replace(target + '.tmp', target)
    with open(os.path.join(out, 'characters.txt'), 'w', encoding='utf-8') as f:
        f.write(''.join(f'U+{c:04X}\n' for c in chars))


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit('usage: fonts.py SRC_DIR FONT_DIR OUT_DIR')
    main(*sys.argv[1:])
