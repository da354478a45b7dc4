#!/usr/bin/env python3
"""The laid-out page (web/stage.py's output), read with outside tools.

usage: staged_page_test.py PAGE_DIR SOURCE_DIR      (Debian's python3 with fontTools, brotli)

- every character the app draws in the recorded traces of tests/e2e (the pattern and the
  random session: every screen, the sound labels, the readouts) is in each of the three
  WOFF2 faces, which are cut (far fewer glyphs than DejaVu's thousands) and keep the
  faces' vertical metrics, which the page's text placement takes from them;
- each .br and .gz copy unpacks to its file's bytes exactly;
- the files named after their content carry their content's hash, and index.html, the
  manifest and sw.js name only files that are there.
"""
import glob
import gzip
import hashlib
import json
import lzma
import os
import re
import sys

import brotli
from fontTools.ttLib import TTFont

page, src = (os.path.abspath(a) for a in sys.argv[1:3])
failures = []


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what)
    if not ok:
        failures.append(what)


drawn = set()
for trace in glob.glob(os.path.join(src, 'tests', 'e2e', 'traces', '*.trace.xz')):
    with lzma.open(trace, 'rt', encoding='utf-8') as f:
        for line in f:
            for text in json.loads(line).get('texts', []):
                drawn.update(ch for ch in text[2] if ch != '\n')
check(len(drawn) > 40, f'the recorded traces draw {len(drawn)} characters')

faces = sorted(glob.glob(os.path.join(page, 'fonts', '*.woff2')))
check(len(faces) == 3, f'three faces: {", ".join(os.path.basename(f) for f in faces)}')
for path in faces:
    font = TTFont(path)
    cmap = font.getBestCmap()
    face = os.path.basename(path).split('.')[0]
    full = TTFont(os.path.join('/usr/share/fonts/truetype/dejavu', face + '.ttf'))
    # What the full face has not either (a name typed with an emoji) is the system's to draw.
    full_cmap = full.getBestCmap()
    missing = sorted(ch for ch in drawn if ord(ch) not in cmap and ord(ch) in full_cmap)
    check(font.flavor == 'woff2' and not missing and len(font.getGlyphOrder()) < 700,
          f'{face}: WOFF2, {len(font.getGlyphOrder())} glyphs (the full face {len(full.getGlyphOrder())}), '
          'every character the app draws that the full face has'
          + (f' (missing {"".join(missing)!r})' if missing else ''))
    same = all(getattr(font['hhea'], k) == getattr(full['hhea'], k) for k in ('ascent', 'descent', 'lineGap')) and \
        font['head'].unitsPerEm == full['head'].unitsPerEm
    check(same, f'{face}: the full face\'s vertical metrics and units')

packed = 0
for copy in glob.glob(os.path.join(page, '**', '*.br'), recursive=True) + \
        glob.glob(os.path.join(page, '**', '*.gz'), recursive=True):
    with open(copy[:-3], 'rb') as f:
        want = f.read()
    with open(copy, 'rb') as f:
        data = f.read()
    got = brotli.decompress(data) if copy.endswith('.br') else gzip.decompress(data)
    if got != want:
        failures.append(f'{copy} does not unpack to its file')
    packed += 1
check(packed >= 16 and not any('unpack' in f for f in failures), f'{packed} compressed copies unpack to their files')

named = re.compile(r'\.([0-9a-f]{10})\.[a-z0-9]+$')
wrong = []
for path in glob.glob(os.path.join(page, '**', '*'), recursive=True):
    m = named.search(path)
    if m and os.path.isfile(path):
        with open(path, 'rb') as f:
            if hashlib.sha256(f.read()).hexdigest()[:10] != m.group(1):
                wrong.append(path)
check(not wrong, 'every versioned name is its content\'s hash' + (f' (not: {wrong})' if wrong else ''))
absent = []
for name in ('index.html', 'manifest.webmanifest', 'sw.js'):
    with open(os.path.join(page, name), encoding='utf-8') as f:
        text = f.read()
    for ref in set(re.findall(r'[\w/-]+\.[0-9a-f]{10}\.[a-z0-9]+', text)):
        if not os.path.isfile(os.path.join(page, ref)):
            absent.append(f'{name}: {ref}')
    if '@' in re.sub(r'@media|@font-face|@supports', '', text):
        absent.append(f'{name}: a name left unfilled')
check(not absent, 'index.html, the manifest and sw.js name only files that are there' + (f' ({absent})' if absent else ''))

sys.exit(1 if failures else 0)
