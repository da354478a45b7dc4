#!/usr/bin/env python3
"""stage.py RAW OUT: lays the page out for serving, from the files the build made in RAW.

- Every file but the three a visitor's browser asks for by a fixed name (index.html,
  sw.js, manifest.webmanifest) is renamed after its content (page.0123456789.js), so that a
  server may let browsers keep it for a year; the fixed names are filled in with the new
  ones (@page.js@), the page's map of names (@FILES@) and the build's version (@VERSION@).
- The page's own scripts (MINIFIED) are minified with terser (Debian's terser package)
  where it is installed, before they are named; without it they are staged as written.
- Each text file gets a brotli (.br) and a gzip (.gz) copy beside it, for a server that
  sends a file's compressed copy to a browser that takes it (scripts/web_serve.js does).
- OUT's files from an earlier build that this one does not have are removed, but for
  OUT/node/ (the node build's own).
Needs Python's brotli module (Debian's python3-brotli).
"""
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

import brotli

HASHED = ['page.js', 'between_frames.js', 'own_sounds.js', 'stored_files.js', 'export.js', 'notice.js', 'stepbeat.js', 'stepbeat.wasm', 'sounds_worker.js', 'soundgen.js', 'soundgen.wasm',
          'mixer_worklet.js', 'mixer.wasm',
          'fonts/DejaVuSans.woff2', 'fonts/DejaVuSans-Bold.woff2', 'fonts/DejaVuSansMono.woff2',
          'icon-192.png', 'icon-512.png', 'icon-maskable-512.png']
# Filled in in this order: the worker's list and version come last, over everything else.
TEMPLATED = ['manifest.webmanifest', 'index.html', 'sw.js']
COMPRESSED = ('.html', '.js', '.wasm', '.webmanifest', '.json', '.svg', '.css')
KEEP = ('node',)
# The scripts index.html loads, as written (Emscripten's own output is minified already).
MINIFIED = ('page.js', 'between_frames.js', 'own_sounds.js', 'stored_files.js', 'export.js', 'notice.js')


def minified(name, data, terser):
    if name not in MINIFIED or not terser:
        return data
    # Compressed and mangled, no comments; top-level names are left alone (the scripts share
    # window's globals), and a failure stops the build rather than staging a broken script.
    # Debian's terser finds its own modules in /usr/share/nodejs, which a node from
    # elsewhere does not search.
    env = dict(os.environ)
    env['NODE_PATH'] = os.pathsep.join(p for p in (env.get('NODE_PATH'), '/usr/share/nodejs') if p)
    r = subprocess.run([terser, '--compress', '--mangle', '--ecma', '2020', '--comments', 'false'],
                       input=data, capture_output=True, check=False, env=env)
    if r.returncode != 0 or not r.stdout:
        sys.exit(f'stage.py: terser could not minify {name}: {r.stderr.decode(errors="replace").strip()}')
    return r.stdout


def versioned(name, data):
    stem, ext = os.path.splitext(name)
    return f'{stem}.{hashlib.sha256(data).hexdigest()[:10]}{ext}'


def main(raw, out):
    files = {}   # served name -> bytes
    names = {}   # plain name -> served name
    terser = shutil.which('terser')
    if not terser:
        print('stage.py: terser is not installed (Debian: terser); the page\'s scripts are staged unminified')
    for name in HASHED:
        with open(os.path.join(raw, name), 'rb') as f:
            data = minified(name, f.read(), terser)
        names[name] = versioned(name, data)
        files[names[name]] = data
    served = sorted(files)
    for name in TEMPLATED:
        with open(os.path.join(raw, name), encoding='utf-8') as f:
            text = f.read()
        for plain, new in names.items():
            text = text.replace(f'@{plain}@', new)
        if name == 'index.html':
            text = text.replace('@FILES@', json.dumps(names, sort_keys=True))
        if name == 'sw.js':
            # The version: this worker's own code and every file it keeps, by name and content.
            digest = hashlib.sha256(text.encode('utf-8'))
            for n in served:
                digest.update(n.encode() + b'\0' + hashlib.sha256(files[n]).digest())
            text = text.replace('@VERSION@', digest.hexdigest()[:12]).replace('@FILES@', json.dumps(served))
        if '@' in text and any(f'@{p}@' in text for p in HASHED + ['FILES', 'VERSION']):
            sys.exit(f'stage.py: {name} names a file that is not staged')
        files[name] = text.encode('utf-8')
        if name != 'sw.js':
            served.append(name)

    wanted = set()
    for name, data in files.items():
        write(out, name, data, wanted)
        if name.endswith(COMPRESSED):
            write(out, name + '.br', brotli.compress(data, quality=11), wanted)
            write(out, name + '.gz', gzip.compress(data, compresslevel=9, mtime=0), wanted)
    for dirpath, dirnames, filenames in os.walk(out, topdown=True):
        rel = os.path.relpath(dirpath, out)
        if rel == '.':
            dirnames[:] = [d for d in dirnames if d not in KEEP]
        for fn in filenames:
            p = os.path.normpath(os.path.join(rel, fn))
            if p not in wanted:
                os.remove(os.path.join(dirpath, fn))
    for dirpath, dirnames, filenames in os.walk(out, topdown=False):
        if dirpath != out and not os.listdir(dirpath):
            os.rmdir(dirpath)


def write(out, name, data, wanted):
    path = os.path.join(out, name)
    wanted.add(os.path.normpath(name))
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit('usage: stage.py RAW OUT')
    main(sys.argv[1], sys.argv[2])
