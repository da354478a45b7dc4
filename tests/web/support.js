// support.js: what the browser tests and measurements share: a static server for the
// built page (scripts/web_serve.js), Chromium through playwright-core, the desktop binary's headless runs, PNG
// reading and picture comparison, and the page's live trace.
'use strict';

const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

// The page as scripts/web.sh serves it: precompressed copies, cache headers.
const { serve } = require(path.join(__dirname, '..', '..', 'scripts', 'web_serve.js'));

function launch(extraArgs = []) {
  const { chromium } = require('playwright-core');
  return chromium.launch({
    executablePath: process.env.STEPBEAT_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--headless=new', '--autoplay-policy=no-user-gesture-required', ...extraArgs],
  });
}

function tempDir(name) { return fs.mkdtempSync(path.join(os.tmpdir(), name + '-')); }

// `stepbeat --headless` on a script text, in a directory of its own; the script is named
// "script" there, as the page names it. Returns { status, stderr, trace (Buffer), shots }.
function nativeRun(stepbeat, script, { frames, shots = [], size } = {}) {
  const dir = tempDir('stepbeat-native');
  fs.writeFileSync(path.join(dir, 'script'), script);
  const args = ['--headless', '--script', 'script', '--trace', 'trace', '--data', 'data'];
  if (frames !== undefined) args.push('--frames', String(frames));
  if (size) args.push('--size', size);
  for (const f of shots) args.push('--screenshot', `${f}:shot${f}.png`);
  const run = spawnSync(stepbeat, args, { cwd: dir, env: { ...process.env, SDL_RENDER_DRIVER: 'software' } });
  const read = (f) => (fs.existsSync(path.join(dir, f)) ? fs.readFileSync(path.join(dir, f)) : null);
  const out = { status: run.status, stderr: run.stderr.toString(), trace: read('trace') || Buffer.alloc(0), shots: {} };
  for (const f of shots) out.shots[f] = read(`shot${f}.png`);
  fs.rmSync(dir, { recursive: true, force: true });
  return out;
}

// A PNG as { width, height, rgba } (8-bit grey, RGB, RGBA, non-interlaced: what the
// desktop's screenshots are).
function readPng(buf) {
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), kind = buf.toString('ascii', at + 4, at + 8), data = buf.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      type = data[9];
      if (data[8] !== 8 || data[12] !== 0 || ![0, 2, 6].includes(type)) throw new Error('unsupported PNG');
    } else if (kind === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const bpp = { 0: 1, 2: 3, 6: 4 }[type], stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? px[y * stride + i - bpp] : 0, b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = i >= bpp && y > 0 ? px[(y - 1) * stride + i - bpp] : 0;
      let v = line[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + i] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    for (let ch = 0; ch < 3; ++ch) rgba[i * 4 + ch] = px[i * bpp + (bpp === 1 ? 0 : ch)];
    rgba[i * 4 + 3] = bpp === 4 ? px[i * bpp + 3] : 255;
  }
  return { width, height, rgba };
}

// A PNG of RGBA pixels (to look at a comparison that failed).
function writePng(file, width, height, rgba) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (b) => { let c = 0xffffffff; for (const x of b) c = crcTable[(c ^ x) & 255] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  const chunk = (kind, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(kind, 4, 'ascii');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) Buffer.from(rgba.buffer, rgba.byteOffset + y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

// How far two pictures of one size are apart. Texts come from two rasterisers, and a glyph
// may land a pixel aside: a pixel counts as far apart when its largest channel difference
// exceeds `far` from every pixel within one pixel of it in the other picture, both ways.
// Glyph edges are thin; a part drawn wrong or missing is an area: `worstTile` is the
// largest difference of the mean colour of any `tile` x `tile` square. Also the plain mean
// difference over all channels.
function comparePictures(a, b, { far = 64, tile = 32 } = {}) {
  if (a.width !== b.width || a.height !== b.height) return { sizes: `${a.width}x${a.height} and ${b.width}x${b.height}` };
  const w = a.width, h = a.height;
  const near = (p, q, x, y) => {
    let best = 255;
    for (let dy = -1; dy <= 1 && best > far; ++dy) {
      const yy = y + dy;
      if (yy < 0 || yy >= h) continue;
      for (let dx = -1; dx <= 1; ++dx) {
        const xx = x + dx;
        if (xx < 0 || xx >= w) continue;
        const i = (y * w + x) * 4, j = (yy * w + xx) * 4;
        const m = Math.max(Math.abs(p[i] - q[j]), Math.abs(p[i + 1] - q[j + 1]), Math.abs(p[i + 2] - q[j + 2]));
        if (m < best) best = m;
      }
    }
    return best;
  };
  let farCount = 0, sum = 0;
  const diff = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const i = (y * w + x) * 4;
      sum += Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2]);
      const m = Math.max(near(a.rgba, b.rgba, x, y), near(b.rgba, a.rgba, x, y));
      if (m > far) ++farCount;
      diff[i] = m > far ? 255 : m * 2;
      diff[i + 3] = 255;
    }
  }
  let worstTile = 0;
  for (let ty = 0; ty + tile <= h; ty += tile) {
    for (let tx = 0; tx + tile <= w; tx += tile) {
      for (let ch = 0; ch < 3; ++ch) {
        let d = 0;
        for (let y = ty; y < ty + tile; ++y) for (let x = tx; x < tx + tile; ++x) d += a.rgba[(y * w + x) * 4 + ch] - b.rgba[(y * w + x) * 4 + ch];
        worstTile = Math.max(worstTile, Math.abs(d) / (tile * tile));
      }
    }
  }
  return { farShare: farCount / (w * h), mean: sum / (w * h * 3), worstTile, diff };
}

// Page helpers: the canvas's own pixels, and a page string as its UTF-8 bytes, in chunks
// (a trace of 5000 frames is 69 MB).
async function canvasPixels(page) {
  const { width, height, b64 } = await page.evaluate(() => {
    const c = document.getElementById('app');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, b64: btoa(s) };
  });
  return { width, height, rgba: Buffer.from(b64, 'base64') };
}

async function pageBytes(page, expression) {
  const n = await page.evaluate((e) => { window.__bytes = new TextEncoder().encode(eval(e) || ''); return window.__bytes.length; },
    expression);
  const parts = [];
  const chunk = 8 << 20;
  for (let at = 0; at < n; at += chunk) {
    parts.push(Buffer.from(await page.evaluate(([a, b]) => {
      const d = window.__bytes.subarray(a, b);
      let s = '';
      for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
      return btoa(s);
    }, [at, at + chunk]), 'base64'));
  }
  await page.evaluate(() => { delete window.__bytes; });
  return Buffer.concat(parts);
}

// The live page's trace (index.html?trace): every line so far, parsed, kept in `lines`.
class LiveTrace {
  constructor(page) { this.page = page; this.text = ''; this.lines = []; }
  async poll() {
    const t = await this.page.evaluate(() => window.stepbeat.takeTrace());
    this.text += t;
    for (const l of t.split('\n')) if (l) this.lines.push(JSON.parse(l));
    return this.lines.length ? this.lines[this.lines.length - 1] : null;
  }
  // Reads each new line as the page runs its frames until one satisfies pred; the timeout
  // only bounds a page that stopped.
  async until(pred, what, timeout = 60000) {
    const end = Date.now() + timeout;
    for (;;) {
      const last = await this.poll();
      if (last && pred(last)) return last;
      const left = end - Date.now();
      if (left <= 0) throw new Error(`timed out waiting for ${what}`);
      await this.page.waitForFunction(() => window.stepbeat.liveTrace.length > 0, null, { timeout: left })
        .catch(() => { throw new Error(`timed out waiting for ${what}`); });
    }
  }
}

// Where a hand taps an element in CSS pixels of the page: its touch box's centre on the
// screen the camera shows, through the page's letterbox.
async function aim(page, line, kind) {
  const e = line.elements.find((el) => el.kind === kind);
  if (!e) throw new Error(`no element ${kind} in frame ${line.frame}`);
  const [l, t, r, b] = e.box;
  const wx = (Math.max(l - line.camera_x, 0) + Math.min(r - line.camera_x, 1280)) / 2, wy = (t + b) / 2;
  return page.evaluate(([x, y]) => {
    const c = document.getElementById('app'), rect = c.getBoundingClientRect(), k = rect.width / c.width;
    const s = Math.min(c.width / 1280, c.height / 720);
    const ox = Math.floor((c.width - Math.floor(1280 * s)) / 2), oy = Math.floor((c.height - Math.floor(720 * s)) / 2);
    return { x: rect.left + (ox + x * s) * k, y: rect.top + (oy + y * s) * k };
  }, [wx, wy]);
}

// A test's checks: each printed as it is made ("ok" or "FAIL" and what it holds), the
// failed ones kept for the tally the test prints at its end. thrown(e): an error that
// ended the checks early, a failure too. tally(passed): the count of failures and exit
// status 1, or the line that says all passed.
function checks() {
  const failures = [];
  const check = (ok, what) => {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    if (!ok) failures.push(what);
    return ok;
  };
  const thrown = (e) => {
    const text = String(e && e.stack ? e.stack : e).slice(0, 2000);
    failures.push(text);
    console.log('FAIL', text);
  };
  const tally = (passed) => {
    if (failures.length) {
      console.log(`${failures.length} failed`);
      process.exit(1);
    }
    console.log(passed);
  };
  return { check, failures, thrown, tally };
}

// The page's next IndexedDB write is aborted by the browser, as one over the storage
// quota is.
async function abortNextWrite(page) {
  await page.evaluate(() => {
    const real = IDBDatabase.prototype.transaction;
    window.__abortNext = true;
    IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
      const tx = real.call(this, stores, mode, ...rest);
      if (mode === 'readwrite' && window.__abortNext) {
        window.__abortNext = false;
        queueMicrotask(() => tx.abort());
      }
      return tx;
    };
  });
}

// The page is told it is hidden, or shown, for each of `states` in turn (true: hidden), as
// a phone's tab switch tells it: a headless browser never hides a page itself.
async function setHidden(page, ...states) {
  await page.evaluate((all) => {
    for (const hide of all) {
      Object.defineProperty(document, 'hidden', { value: hide, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: hide ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }
  }, states);
}

module.exports = { checks, serve, launch, tempDir, nativeRun, readPng, writePng, comparePictures, canvasPixels, pageBytes,
  LiveTrace, aim, abortNextWrite, setHidden };
