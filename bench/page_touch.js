#!/usr/bin/env node
// page_touch.js: touch to visible in the page, in headless Chromium with a phone's
// profile (touch, devicePixelRatio 3, 800 x 360 landscape), at a tempo level. A figure,
// never a verdict.
//
// The page plays at the level; the bench touches pads of the third row through CDP
// (Input.dispatchTouchEvent, as DevTools' touch emulation does), each time the pad
// farthest ahead of the playhead (the playhead changes a pad's pixels as it passes), at
// random moments of the frame. In the page, an animation-frame callback that runs after
// the page's own reads a few of the pad's pixels off the canvas at every refresh: the time
// from the touch (the pointerdown event's timeStamp, when the browser took the touch in)
// to the start of the refresh after the one whose drawing first changed them (that
// drawing is on the screen by then) is one figure; the time to the end of the drawing
// itself is printed beside it, and the browser's own figure for the same touch: Event
// Timing's duration of the pointerdown (what a page's interaction to next paint is made
// of), from the touch to the presentation of the first paint after its handlers, in
// steps of 8 ms, none reported under 16 ms (counted as 16). Prints every press, then the
// median, 90th percentile and maximum of each.
//
// LEVEL "floor" measures the browser alone the same way, on a page of a canvas of the same
// size that draws a column at every refresh (as the app's playhead does between frames)
// and the pad's square at the refresh after a touch, and on the same page idle: what no
// page here can go below.
//
// "cost" instead prints what the page's main thread spends in sb_page_tick (the frames due
// and the refresh, drawing included) at levels 1 and 10 over 3 s of play: the median of
// the refreshes that ran a frame and of those between frames.
//
// usage: node bench/page_touch.js PAGE_DIR [LEVEL|floor|cost] [PRESSES]   (default level 10,
//   40 presses; NODE_PATH must reach playwright-core, e.g. .cache/web-tests/node_modules)
'use strict';

const path = require('path');
const S = require('../tests/web/support.js');

const [pageDir] = process.argv.slice(2, 3).map((a) => path.resolve(a));
const LEVEL = Number(process.argv[3] || 10);
const PRESSES = Number(process.argv[4] || 40);
const PHONE = { viewport: { width: 800, height: 360 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// In the page: the watcher. arm(points) takes the pixels at the points (device pixels of
// the canvas) as they are; the next touch starts the clock, and the first refresh after
// which any of them differs stops it.
function installWatcher() {
  const canvas = document.getElementById('app');
  const cx = canvas.getContext('2d');
  // One read of the square the points span (each read waits for the canvas's drawing).
  const read = (pts) => {
    const xs = pts.map((p) => p[0]), ys = pts.map((p) => p[1]);
    const l = Math.min(...xs), t = Math.min(...ys), w = Math.max(...xs) - l + 1, h = Math.max(...ys) - t + 1;
    const d = cx.getImageData(l, t, w, h).data;
    return pts.map(([x, y]) => d.slice(((y - t) * w + (x - l)) * 4, ((y - t) * w + (x - l)) * 4 + 3).join()).join(' ');
  };
  const w = (window.__touch = { armed: null, timed: new Map() });
  // The browser's own figure beside it: Event Timing's duration of the pointerdown, from
  // its timeStamp to the presentation of the next paint after its handlers (in steps of
  // 8 ms; none is reported under 16 ms).
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.name === 'pointerdown') w.timed.set(e.startTime, e.duration);
  }).observe({ type: 'event', durationThreshold: 16 });
  window.addEventListener('pointerdown', (e) => {
    if (w.armed && w.armed.down === undefined) { w.armed.down = e.timeStamp; w.armed.handled = performance.now(); }
  }, true);
  w.arm = (pts) => { w.armed = { pts, ref: read(pts) }; };
  const watch = (ts) => {
    requestAnimationFrame(watch);
    const a = w.armed;
    if (!a || a.down === undefined || a.shown !== undefined) return;
    if (a.drawn !== undefined) { a.shown = ts; return; }
    if (read(a.pts) !== a.ref) { a.drawn = performance.now(); a.frames = window.stepbeat.frames(); }
  };
  // After the page's own frame loop, which asks for its next frame first thing in each.
  requestAnimationFrame(() => requestAnimationFrame(watch));
}

// The floor's page: the canvas as the app's (its size, its context's options), a column
// drawn at every refresh when `busy`, and the square under a touch filled at the next
// refresh.
function floorPage(busy) {
  return `<!doctype html><meta name="viewport" content="width=device-width">
<body style="margin:0;background:#10131f"><canvas id="app" style="width:100vw;height:100vh;touch-action:none"></canvas>
<script>
const c = document.getElementById('app'), cx = c.getContext('2d', { alpha: false, desynchronized: true });
c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;
cx.fillStyle = '#10131f'; cx.fillRect(0, 0, c.width, c.height);
let at = null, n = 0, k = 0;
c.addEventListener('pointerdown', (e) => { at = [e.clientX * devicePixelRatio, e.clientY * devicePixelRatio]; });
window.stepbeat = { frames: () => n };
const loop = () => {
  requestAnimationFrame(loop);
  ++n;
  if (${busy}) { cx.fillStyle = n % 2 ? '#1b2136' : '#232a44'; cx.fillRect(60 + (n % 300) * 6, 60, 90, c.height - 120); }
  if (at) { cx.fillStyle = k++ % 2 ? '#808080' : '#ffffff'; cx.fillRect(at[0] - 60, at[1] - 60, 120, 120); at = null; }
};
requestAnimationFrame(loop);
</script>`;
}

function quantile(sorted, q) { return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]; }

// Presses on the pads (pick(): the pad for the next press), `PRESSES` times; the figures.
async function presses(page, cdp, pick, fps) {
  await page.evaluate(installWatcher);
  const drawn = [], shown = [], timed = [];
  for (let i = 0; i < PRESSES; ++i) {
    const pad = await pick();
    await page.evaluate((pts) => window.__touch.arm(pts), pad.pts);
    await pause(Math.random() * 1000 / fps * 2);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: pad.css.x, y: pad.css.y }] });
    let r = null;
    try {
      await page.waitForFunction(() => window.__touch.armed.shown !== undefined, null, { timeout: 3000, polling: 5 });
      r = await page.evaluate(() => window.__touch.armed);
    } catch (e) { /* nothing seen */ }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    // The browser reports a pointerdown once the touch is lifted (the lift ends the
    // interaction it belongs to); none at all means under 16 ms.
    if (r) {
      r.timed = await page.waitForFunction((down) => window.__touch.timed.get(down), r.down, { timeout: 1000, polling: 5 })
        .then((h) => h.jsonValue(), () => null);
    }
    if (!r) {
      console.log(`press ${i} on ${pad.kind}: nothing seen in 3 s`);
    } else {
      drawn.push(r.drawn - r.down);
      shown.push(r.shown - r.down);
      timed.push(r.timed === null ? 16 : r.timed);
      console.log(`press ${i} on ${pad.kind}: shown by ${(r.shown - r.down).toFixed(1)} ms, drawn at ${(r.drawn - r.down).toFixed(1)} ms` +
        ` (the page had the touch ${(r.handled - r.down).toFixed(1)} ms after the browser;` +
        ` Event Timing ${r.timed === null ? 'under 16' : r.timed} ms)`);
    }
    await pause(150 + Math.random() * 300);
  }
  return { drawn, shown, timed };
}

// A pad's centre in CSS pixels, and nine points about it in the canvas's pixels.
function padAt(kind, css, mid) {
  const dpr = PHONE.deviceScaleFactor;
  const pts = [-6, 0, 6].flatMap((dx) => [-6, 0, 6].map((dy) => [Math.round((css.x + dx) * dpr), Math.round((css.y + dy) * dpr)]));
  return { kind, css, mid, pts };
}

// The page playing at `level`, its trace off: { context, page, fps, line (its last trace line) }.
async function playing(browser, server, level) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error(`page error: ${e}`));
  await page.goto(server.url + 'index.html?trace');
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
  const live = new S.LiveTrace(page);
  const seq = await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'obj41'), 'the sequencer screen');
  for (let l = 5; l !== level; l += level > 5 ? 1 : -1) {
    const p = await S.aim(page, seq, level > 5 ? 'spd_plus' : 'spd_minus');
    await page.touchscreen.tap(p.x, p.y);
  }
  const fps = 5 * (level + 1);
  const line = await live.until((l) => l.frame_rate === fps && l.state.on === 0, `playing at ${fps} fps`);
  await page.evaluate(() => window.stepbeat.trace(false));
  return { context, page, fps, line };
}

async function cost(browser, server) {
  for (const level of [1, 10]) {
    const { context, page, fps } = await playing(browser, server, level);
    await pause(2000);  // past the start's painting ahead
    const got = await page.evaluate(async () => {
      const M = window.Module, tick = M._sb_page_tick, t = [];
      M._sb_page_tick = (a, b) => { const t0 = performance.now(); const n = tick(a, b); t.push([n, performance.now() - t0]); return n; };
      await new Promise((r) => setTimeout(r, 3000));
      M._sb_page_tick = tick;
      return t;
    });
    const med = (v) => { const s = v.slice().sort((a, b) => a - b); return s.length ? `${quantile(s, 0.5).toFixed(2)} ms (${s.length})` : '-'; };
    console.log(`level ${level} (${fps} fps): refreshes that ran a frame ${med(got.filter((x) => x[0] > 0).map((x) => x[1]))}, ` +
      `between frames ${med(got.filter((x) => x[0] === 0).map((x) => x[1]))}`);
    await context.close();
  }
}

async function appPresses(browser, server) {
  const { context, page, fps, line } = await playing(browser, server, LEVEL);
  const pads = [];
  for (const e of line.elements.filter((el) => /^obj(4[1-9]|50)$/.test(el.kind)))
    pads.push(padAt(e.kind, await S.aim(page, line, e.kind), (e.box[0] + e.box[2]) / 2));
  const pick = async () => {
    const st = await page.evaluate(() => JSON.parse(window.Module.UTF8ToString(window.Module._sb_page_status())));
    const ahead = (p) => (((p.mid - st.playhead) % st.ending) + st.ending) % st.ending;
    return pads.reduce((a, b) => (ahead(b) > ahead(a) ? b : a));
  };
  const got = await presses(page, await context.newCDPSession(page), pick, fps);
  got.between = await page.evaluate(() => (window.stepbeat.between ? window.stepbeat.between() : null));
  got.label = `level ${LEVEL} (${fps} fps)`;
  await context.close();
  return got;
}

async function floorPresses(browser, busy) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.setContent(floorPage(busy));
  const spots = [200, 300, 400, 500, 600].map((x) => padAt(`(${x}, 250)`, { x, y: 250 }, x));
  let i = 0;
  const got = await presses(page, await context.newCDPSession(page), async () => spots[i++ % spots.length], 60);
  got.label = `the browser alone, ${busy ? 'drawing at every refresh' : 'idle between touches'}`;
  await context.close();
  return got;
}

function report(got) {
  const fmt = (v) => {
    const s = v.slice().sort((a, b) => a - b);
    return `median ${quantile(s, 0.5).toFixed(1)} / p90 ${quantile(s, 0.9).toFixed(1)} / max ${s[s.length - 1].toFixed(1)} ms`;
  };
  console.log(`${got.label}, ${got.shown.length} of ${PRESSES} presses, 800x360 at devicePixelRatio 3:`);
  if (!got.shown.length) return false;
  console.log(`  touch to visible (the refresh after the drawing): ${fmt(got.shown)}`);
  console.log(`  touch to drawn: ${fmt(got.drawn)}`);
  console.log(`  the browser's Event Timing, touch to the next paint presented: ${fmt(got.timed)}` +
    ` (${got.timed.filter((t) => t === 16).length} at 16 or under)`);
  if (got.between) console.log(`  drawings between frames: ${got.between.drawings} of ${got.between.refreshes} refreshes` +
    ` (${got.between.idle} with nothing to draw)`);
  return true;
}

async function main() {
  const browser = await S.launch();
  let ok = true;
  if (process.argv[3] === 'cost') {
    const server = await S.serve(pageDir);
    await cost(browser, server);
    server.close();
  } else if (process.argv[3] === 'floor') {
    for (const busy of [true, false]) ok = report(await floorPresses(browser, busy)) && ok;
  } else {
    const server = await S.serve(pageDir);
    ok = report(await appPresses(browser, server));
    server.close();
  }
  await browser.close();
  if (!ok) process.exit(1);
}

main().catch((e) => { console.error(e); process.exit(1); });
