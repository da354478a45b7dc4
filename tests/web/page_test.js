#!/usr/bin/env node
// page_test.js: the built page in real (headless) Chromium, against the desktop binary.
//
// usage: node page_test.js PAGE_DIR STEPBEAT SOURCE_DIR    (NODE_PATH must reach playwright-core)
//
//   - live: waits for the sequencer screen, taps pads, TEMPO + and a button with real
//     pointer events (mouse and touch), then holds the page on a frame: its live trace up
//     to there is the desktop's headless trace of the same input (the page's record of
//     what it was fed, frame by frame), and its canvas is the desktop's screenshot of that
//     frame within a small tolerance; the same on the sound screen, at devicePixelRatio 2
//     and letterboxed on a small phone's 800 x 360;
//   - fingers: one pointer as on the desktop: a second finger while the first holds
//     reaches nothing, the next finger after the first is lifted is the pointer while
//     another rests, a cancelled touch lifts off every control;
//   - sound: none before the first tap, then the mixer at 48 kHz in the audio worklet; at
//     tempo levels 1, 5 and 10 (10, 30 and 55 fps on a 60 Hz display), and on the
//     ScriptProcessor fallback at 10, the frames' onsets lie one step apart within 1 sample,
//     and the output the worklet (or the fallback) rendered has its onsets on exactly those
//     samples (nothing here depends on the machine keeping up: late voices and resyncs are
//     measure.js's); mixer.wasm is a module with no imports;
//   - stalls: a full pattern while the main thread is held 200 ms every 2 s: the worklet's
//     own counters report no gap in what it was playing, and it sounds through each stall;
//   - scripted: index.html?script=...&frames=N gives the desktop's trace byte for byte
//     (tests/e2e/pattern.script, the seeded random session), and its messages on errors;
//   - the services: the prompt's dialog, a link in a new tab, a save slot that outlives a
//     reload as the desktop's INI text;
//   - a phone: the sounds the page makes are the desktop's files sample for sample; it
//     installs (manifest, icons, a maskable one within its safe zone, the worker controls it); offline after one visit it loads,
//     plays and saves; in portrait a card asks to turn the phone while the loop plays on,
//     and the first touch asks for full screen; the wake lock follows play and pause, and
//     the live region says what plays and the tempo.
'use strict';

const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const S = require('./support');

const [pageDir, stepbeat, srcDir] = process.argv.slice(2).map((a) => path.resolve(a));
const e2e = path.join(srcDir, 'tests', 'e2e');
const outDir = S.tempDir('stepbeat-page-test');
// Texts are rendered by another rasteriser than the desktop's: edges of glyphs differ, and
// a glyph may land a pixel aside (support.js's comparison forgives a pixel's shift).
// Everything else is the same painter's pixels. Measured: at most 0.08% of the pixels far
// apart, squares of 32 world units at most 9.1 apart in mean colour (the hint line at
// 800 x 360: its 24-unit text is 12 px there, a line fills most of a square, and the
// browser sets glyphs a little heavier); a step cell left out puts its squares 12.6
// apart, a frame early moves the playhead over 0.6% of the pixels.
const FAR_SHARE = 0.003, MEAN = 3, TILE = 10;

const { check, failures, thrown } = S.checks();

function stripPlatform(line) { return line.replace(/, "platform": \[.*\]\}$/, '}'); }

// A phone's keyboard up under the name prompt, on a phone held sideways: the question, the
// field and both buttons stay in what the user sees, every text at least 12 px and both
// buttons at least 7 mm (38 CSS px on a 6.4-inch phone), and OK answers at a touch. Both
// ways browsers make room: the page resized to what is left, or only the visual viewport
// shrunk (and moved) over a page of the same size, stood in for here by one that says so.
async function keyboardUnderPrompt(browser, server, PHONE) {
  for (const how of ['the page resized', 'the visual viewport shrunk']) {
    const context = await browser.newContext({ viewport: { width: 800, height: 360 }, ...PHONE });
    if (how !== 'the page resized') {
      await context.addInitScript(() => {
        const seen = new EventTarget();
        let now = null;
        for (const k of ['offsetLeft', 'offsetTop', 'width', 'height'])
          Object.defineProperty(seen, k, { get: () => (now || { offsetLeft: 0, offsetTop: 0, width: innerWidth, height: innerHeight })[k] });
        Object.defineProperty(window, 'visualViewport', { get: () => seen, configurable: true });
        window.__keyboard = (v) => { now = v; seen.dispatchEvent(new Event('resize')); };
      });
    }
    const page = await context.newPage();
    page.on('pageerror', (e) => failures.push(`page error: ${e}`));
    await page.goto(server.url + 'index.html');
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    await page.evaluate(() => window.stepbeat.check.prompt("What's your rhythm name?", 'Save3'));
    await page.waitForSelector('#prompt:not([hidden])');
    // What a phone's keyboard leaves of 360 px: 170 px at the top, or (the page panned to
    // the field) 170 px from 40 px down.
    const seen = how === 'the page resized' ? { top: 0, height: 170 } : { top: 40, height: 170 };
    if (how === 'the page resized') await page.setViewportSize({ width: 800, height: seen.height });
    else await page.evaluate((v) => window.__keyboard({ offsetLeft: 0, offsetTop: v.top, width: 800, height: v.height }), seen);
    // A resize is told at the next refresh; the one after it shows what it did.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const got = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect();
      const parts = [...document.querySelectorAll('#prompt-form, #prompt-form label, #prompt-form input, #prompt-form button')];
      return parts.map((e) => ({ what: e.id || e.tagName.toLowerCase() + ' ' + e.textContent.trim(), top: box(e).top, bottom: box(e).bottom,
        left: box(e).left, right: box(e).right, height: box(e).height, font: parseFloat(getComputedStyle(e).fontSize) }));
    });
    const out = got.filter((p) => p.top < seen.top || p.bottom > seen.top + seen.height || p.left < 0 || p.right > 800);
    const small = got.filter((p) => p.what !== 'prompt-form' && p.font < 12 || p.what.startsWith('button') && p.height < 38);
    check(out.length === 0 && small.length === 0,
      `with the keyboard up (${how}), the name prompt stands in the ${seen.height} px left from ${seen.top}, ` +
      `its texts and buttons a finger's size` +
      (out.length ? `; outside: ${out.map((p) => `${p.what} ${Math.round(p.top)}..${Math.round(p.bottom)}`).join(', ')}` : '') +
      (small.length ? `; too small: ${small.map((p) => `${p.what} ${p.font} px text, ${Math.round(p.height)} px high`).join(', ')}` : ''));
    const ok = got.find((p) => p.what === 'button OK');
    await page.touchscreen.tap((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    const answered = await page.waitForFunction(() => window.stepbeat.check.promptAnswers().includes('ok'), null, { timeout: 10000 })
      .then(() => true, () => false);
    check(answered, `with the keyboard up (${how}), a touch on OK answers the prompt`);
    await context.close();
  }
}

// The page is held after a frame; its trace so far and canvas against the desktop's run
// of the input the page recorded.
async function compareHeld(page, live, label, size) {
  const frame = await page.evaluate(() => { const f = window.stepbeat.frames() + 2; window.stepbeat.holdAfter(f); return f; });
  await page.waitForFunction((f) => window.stepbeat.frames() === f + 1, frame);
  await live.poll();
  const input = await page.evaluate(() => window.stepbeat.input());
  const pixels = await S.canvasPixels(page);
  const native = S.nativeRun(stepbeat, input, { frames: frame + 1, shots: [frame], size });
  check(native.status === 0, `${label}: the desktop runs the page's input (${native.stderr.trim() || 'exit 0'})`);
  const want = native.trace.toString().split('\n').filter(Boolean).map(stripPlatform);
  const got = live.text.split('\n').filter(Boolean).map(stripPlatform);
  const at = want.findIndex((l, i) => l !== got[i]);
  check(got.length === frame + 1 && at < 0,
    `${label}: the live trace of frames 0..${frame} is the desktop's frame for frame` +
    (at >= 0 ? ` (first difference in frame ${at})` : got.length !== frame + 1 ? ` (${got.length} lines)` : ''));
  const ref = S.readPng(native.shots[frame]);
  const scale = Math.min(pixels.width / 1280, pixels.height / 720);
  const cmp = S.comparePictures(pixels, ref, { tile: Math.max(4, Math.round(32 * scale)) });
  const ok = check(cmp.farShare !== undefined && cmp.farShare <= FAR_SHARE && cmp.mean <= MEAN && cmp.worstTile <= TILE,
    `${label}: the canvas (${pixels.width}x${pixels.height}) is the desktop's screenshot of frame ${frame}` +
    (cmp.sizes ? ` (sizes ${cmp.sizes})` : `: ${(cmp.farShare * 100).toFixed(3)}% of pixels far apart, ` +
      `mean difference ${cmp.mean.toFixed(2)}, worst square ${cmp.worstTile.toFixed(1)}`));
  if ((!ok || process.env.STEPBEAT_KEEP_PICTURES) && cmp.diff) {
    const base = path.join(outDir, label.replace(/\W+/g, '_'));
    S.writePng(base + '-page.png', pixels.width, pixels.height, pixels.rgba);
    fs.writeFileSync(base + '-desktop.png', native.shots[frame]);
    S.writePng(base + '-diff.png', pixels.width, pixels.height, cmp.diff);
    console.log(`     pictures in ${base}-{page,desktop,diff}.png`);
  }
  await page.evaluate(() => window.stepbeat.holdAfter(-1));
  return input;
}

async function openLive(browser, server, options, query = '?trace') {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.on('pageerror', (e) => failures.push(`page error: ${e}`));
  await page.goto(server.url + 'index.html' + query);
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
  const live = new S.LiveTrace(page);
  // The sequencer screen: its first frame follows the start-up screen.
  const seq = await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'obj1'), 'the sequencer screen');
  return { context, page, live, seq };
}

async function tapMouse(page, line, kind) {
  const p = await S.aim(page, line, kind);
  await page.mouse.click(p.x, p.y);
}
async function tapTouch(page, line, kind) {
  const p = await S.aim(page, line, kind);
  await page.touchscreen.tap(p.x, p.y);
}
const state = (line) => line.state;

async function liveTests(browser, server) {
  const { context, page, live, seq } = await openLive(browser, server,
    { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, hasTouch: true });
  check(await page.evaluate(() => window.stepbeat.audio() === null), 'no sound before the first tap');

  await tapMouse(page, seq, 'obj1');
  await tapTouch(page, seq, 'obj25');
  await tapMouse(page, seq, 'spd_plus');
  await tapTouch(page, seq, 'go_right_o');
  const after = await live.until((l) => state(l).r1 === 1 && state(l).r25 === 1 && l.frame_rate === 35 &&
    state(l).moving === 2, 'pads on, tempo up, nudge on');
  check(true, `mouse and touch taps reached the app: pads 1 and 25 on, 35 fps, nudge on (frame ${after.frame})`);
  await tapMouse(page, after, 'go_right_o');
  const audio = await page.evaluate(() => window.stepbeat.audio());
  check(audio && audio.rate === 48000, `the first tap started the audio at 48 kHz (${JSON.stringify(audio)})`);
  await compareHeld(page, live, 'sequencer 1280x720');

  // No page scroll or zoom from a drag or a pinch on the app.
  const drag = await S.aim(page, live.lines[live.lines.length - 1], 'obj5');
  await page.mouse.move(drag.x, drag.y);
  await page.mouse.wheel(0, 400);
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, -400);
  await page.keyboard.up('Control');
  const view = await page.evaluate(() => ({ x: window.scrollX, y: window.scrollY, zoom: window.visualViewport.scale,
    touch: getComputedStyle(document.getElementById('app')).touchAction }));
  check(view.x === 0 && view.y === 0 && view.zoom === 1 && view.touch === 'none',
    `no scroll or zoom over the app (${JSON.stringify(view)})`);

  // Space taps PLAY/PAUSE, as on the desktop.
  await page.keyboard.press('Space');
  const paused = await live.until((l) => state(l).on === 1, 'paused by Space');
  await page.keyboard.press('Space');
  const playing = await live.until((l) => state(l).on === 0 && l.frame > paused.frame, 'playing again by Space');
  check(true, `Space pauses (frame ${paused.frame}) and plays again (frame ${playing.frame})`);

  // The sound screen: track 2 takes sound 47.
  await tapMouse(page, live.lines[live.lines.length - 1], 'go_to_snd_room');
  const snd = await live.until((l) => l.camera_x === 2560 && l.elements.some((e) => e.kind === 'snd47_o'), 'the sound screen');
  await tapTouch(page, snd, 'choice_2_o');
  await live.until((l) => state(l).choice === 2, 'track 2 selected');
  await tapMouse(page, live.lines[live.lines.length - 1], 'snd47_o');
  await live.until((l) => state(l).sndd2 === 46, 'track 2 on sound 47');
  await compareHeld(page, live, 'sound screen 1280x720');

  const stats = await page.evaluate(() => window.stepbeat.stats());
  // Whether a voice came late depends on how busy the machine is: measure.js reports it.
  check(stats.voices > 0 && stats.lost === 0,
    `the mixer played ${stats.voices} voices, none lost (${stats.late} late; latency ${stats.latency} samples)`);
  await context.close();

  // Sharp at devicePixelRatio 2, and letterboxed on a small phone, as the desktop draws
  // those sizes.
  for (const [label, options, size] of [
    ['sequencer at devicePixelRatio 2', { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 2 }, '2560x1440'],
    ['sequencer letterboxed 800x360', { viewport: { width: 800, height: 360 }, deviceScaleFactor: 1 }, '800x360'],
    ['sequencer letterboxed 1280x800', { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 }, '1280x800'],
    ['sequencer letterboxed 1000x700', { viewport: { width: 1000, height: 700 }, deviceScaleFactor: 1 }, '1000x700'],
  ]) {
    const o = await openLive(browser, server, options);
    await tapMouse(o.page, o.seq, 'obj23');
    await o.live.until((l) => state(l).r23 === 1, 'pad 23 on');
    await compareHeld(o.page, o.live, label, size);
    if (size === '2560x1440') await paintedAheadTests(o.page);
    await o.context.close();
  }
}

// Fingers, as a phone's touch screen gives them (Chromium's own touch events through the
// DevTools protocol): one pointer, as on the desktop, where SDL makes the mouse of the
// first finger down while none is tracked. A second finger while the first holds reaches
// nothing; once the first is lifted, the next finger down is the pointer even while the
// second still rests (drumming with two fingers, a thumb on the glass). A touch the browser
// cancels lifts its finger off every control (a hold on HOLD TO RESET starts over). Waits
// are on the page's own frames; the desktop's headless run of the input the page recorded
// gives the same trace.
async function fingerTests(browser, server) {
  const { context, page, live, seq } = await openLive(browser, server,
    { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, hasTouch: true });
  const cdp = await context.newCDPSession(page);
  // touchStart puts the fingers given down, touchEnd lifts those given; touchCancel
  // cancels every finger down.
  const touch = (type, fingers) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: fingers });
  const finger = async (kind, id) => ({ ...(await S.aim(page, seq, kind)), id });
  const frames = async (n) => { const f = (await live.poll()).frame; return live.until((l) => l.frame >= f + n, `${n} frames`); };
  const [one, two, three, reset] = await Promise.all([finger('obj1', 1), finger('obj3', 2), finger('obj5', 3), finger('hold_to_reset', 4)]);
  await touch('touchStart', [one]);
  await live.until((l) => state(l).r1 === 1, 'pad 1 on by the first finger');
  await touch('touchStart', [two]);
  await frames(3);
  await touch('touchEnd', [one]);
  await frames(3);
  await touch('touchStart', [three]);
  await touch('touchEnd', [three]);
  let l = await frames(4);
  check(state(l).r1 === 1 && state(l).r3 === 0 && state(l).r5 === 1,
    `a second finger reaches nothing while the first holds; once the first is lifted, a third finger's tap ` +
    `reaches pad 5 while the second still rests (pads 1, 3, 5: ${state(l).r1}, ${state(l).r3}, ${state(l).r5})`);
  await touch('touchEnd', [two]);
  await touch('touchStart', [reset]);
  await live.until((x) => x.elements.some((e) => e.kind === 'hold_to_reset' && e.vars.reset < 45), 'hold to reset held');
  await touch('touchCancel', []);
  l = await frames(2);
  const held = l.elements.find((e) => e.kind === 'hold_to_reset');
  check(held.vars.reset === 50 && state(l).r1 === 1 && state(l).r5 === 1,
    `a cancelled touch on HOLD TO RESET starts its count over and clears nothing (reset ${held.vars.reset})`);
  await compareHeld(page, live, 'fingers');
  await context.close();
}

// The large pictures are painted ahead a band of rows at a time, between frames: each is,
// pixel for pixel, the picture painted whole. (The painter's own bands: the native
// Art.EveryPictureIsPaintedTheSameBandByBandAsWhole.)
async function paintedAheadTests(page) {
  await page.waitForFunction(() => window.stepbeat.paintedAll(), null, { timeout: 120000 });
  // The backdrops are banded (the sequencer's long before the start-up screen ends, the
  // others' screens are not shown here); a smaller one may have been drawn by a frame first.
  for (const [name, banded] of [['seq_bg', true], ['bg', true], ['bg_load', true], ['splash_grid', false], ['btn_undo', false]]) {
    const r = await page.evaluate((n) => window.stepbeat.check.paintedAhead(n), name);
    check(r && r.differ === 0 && (r.banded || !banded),
      `${name} painted ahead${r && r.banded ? ' in bands' : ' whole'} is the picture painted whole, byte for byte ` +
      `(${r ? `${r.w}x${r.h}, ${r.differ} bytes differ` : 'no picture'})`);
  }
}

// Between the app's frames (between_frames.js): on a page held on a frame at tempo 1, the
// refresh halfway through the next frame redraws the playhead half a frame on, and only
// there; the same refresh again draws nothing; at the frame's start the canvas is the
// frame's own pixels again; a finger on a pad lights that pad's touch box at the next
// refresh while its frame still waits, and nothing else; let go, the frames take the
// press as the desktop does, and the canvas is the desktop's screenshot again.
// The canvas's pixels after the page's look at `fraction` of the next frame (null: as it
// is), and whether the same look again drew anything; all in one task, before any refresh.
async function canvasAt(page, fraction) {
  const got = await page.evaluate((f) => {
    let again = null;
    if (f !== null) {
      window.stepbeat.showAt(f);
      const a = window.stepbeat.between();
      window.stepbeat.showAt(f);
      const b = window.stepbeat.between();
      again = { drawings: b.drawings - a.drawings, idle: b.idle - a.idle };
    }
    const c = document.getElementById('app');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { b64: btoa(s), again };
  }, fraction);
  const pixels = Buffer.from(got.b64, 'base64');
  pixels.again = got.again;
  return pixels;
}

// The pixels that differ: how many, and the rectangle [left, top, right, bottom) they span.
function changed(a, b, width) {
  let n = 0, l = Infinity, t = Infinity, r = -1, btm = -1;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) continue;
    const x = (i / 4) % width, y = Math.floor(i / 4 / width);
    ++n;
    l = Math.min(l, x); t = Math.min(t, y); r = Math.max(r, x + 1); btm = Math.max(btm, y + 1);
  }
  return { n, box: [l, t, r, btm] };
}

async function betweenTests(browser, server) {
  const { context, page, live, seq } = await openLive(browser, server,
    { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, hasTouch: true });
  for (let i = 0; i < 4; ++i) await tapMouse(page, seq, 'spd_minus');
  await live.until((l) => l.frame_rate === 10 && state(l).on === 0, 'tempo 1, playing');
  const held = await page.evaluate(() => { const f = window.stepbeat.frames() + 2; window.stepbeat.holdAfter(f); return f; });
  await page.waitForFunction((f) => window.stepbeat.frames() === f + 1, held);
  const line = await live.until((l) => l.frame === held, 'the held frame');
  const before = live.lines.find((l) => l.frame === held - 1);
  const head = line.elements.find((e) => e.kind === 'player_o'), was = before.elements.find((e) => e.kind === 'player_o');
  const speed = head.x - was.x;
  const W = 1280;
  const frame = await canvasAt(page, null);
  const quarter = await canvasAt(page, 0.25), half = await canvasAt(page, 0.5);
  const q = changed(frame, quarter, W), h = changed(frame, half, W);
  // The playhead's picture is 24 units wide about its x, one pixel a unit here; its edges
  // are clear, so what changes is narrower, and moves on with it.
  const inside = (c, dx) => c.n > 0 && c.box[0] >= head.x - 12 && c.box[2] <= head.x + 12 + dx;
  check(speed > 0 && inside(q, speed / 4) && inside(h, speed / 2) && h.box[2] - q.box[2] === speed / 4,
    `a quarter and half of the way to the next frame the playhead is drawn ${speed / 4} and ${speed / 2} units on, ` +
    `nothing else changed (columns ${q.box[0]}..${q.box[2]}, ${h.box[0]}..${h.box[2]}; the frame has it at ${head.x}, ${speed} a frame)`);
  check(half.again.drawings === 0 && half.again.idle === 1,
    `the same refresh again draws nothing (${half.again.drawings} drawings, ${half.again.idle} idle)`);
  check((await canvasAt(page, 0)).equals(frame), 'at the frame\'s start the canvas is the frame\'s own pixels, byte for byte');

  // A pad away from the playhead, touched while its frame waits.
  const pad = line.elements.find((e) => /^obj(4[1-9]|50)$/.test(e.kind) && state(line)[`r${e.kind.slice(3)}`] === 0 &&
    (e.box[2] < head.x - 40 || e.box[0] > head.x + 40 + speed));
  const marked = (await page.evaluate(() => window.stepbeat.between())).marked.length;
  const p = await S.aim(page, line, pad.kind);
  await page.touchscreen.tap(p.x, p.y);
  await page.waitForFunction((n) => window.stepbeat.between().marked.length > n, marked);
  const lit = await canvasAt(page, null);
  const mark = changed(frame, lit, W);
  const [bl, bt, br, bb] = pad.box.map(Math.round);
  const area = (br - bl) * (bb - bt);
  check(await page.evaluate((f) => window.stepbeat.frames() === f + 1, held) && mark.n >= 0.9 * area &&
    mark.box[0] >= bl && mark.box[1] >= bt && mark.box[2] <= br && mark.box[3] <= bb,
    `a touch on ${pad.kind} lights its touch box at the next refresh while its frame waits, nothing else ` +
    `(${mark.n} of ${area} pixels, in [${mark.box}] of [${bl},${bt},${br},${bb}])`);
  await page.evaluate(() => window.stepbeat.holdAfter(-1));
  await live.until((l) => state(l)[`r${pad.kind.slice(3)}`] === 1, `${pad.kind} on`);
  await compareHeld(page, live, 'sequencer at tempo 1 after drawings between frames');
  await framesInPlaces(page, live, 9);
  await context.close();
  // A size whose world ends part way through a row of pixels (1000 x 563: 562.5 rows).
  const odd = await openLive(browser, server, { viewport: { width: 1000, height: 563 }, deviceScaleFactor: 1 });
  await framesInPlaces(odd.page, odd.live, 5, '1000 x 563');
  await odd.context.close();
}

// The page draws each of the app's frames only where it differs from the one the canvas
// shows: held on frames at tempo 1 and 10, with cells turned on and off between them and
// a drawing between frames over the last, the canvas is, pixel for pixel, the frame drawn
// whole; and most frames were drawn in places, a small share of the canvas each.
async function framesInPlaces(page, live, faster, size = '1280 x 720') {
  const before = await page.evaluate(() => window.stepbeat.between());
  let worst = 0, level = 0, rounds = 0, where = '';
  for (let i = 0; i < 10; ++i) {
    const line = await live.until(() => true, 'a frame');
    if (i === 2 || i === 6) {
      const cell = `obj${23 + i}`, was = state(line)[`r${23 + i}`];
      await tapMouse(page, line, cell);
      await live.until((l) => state(l)[`r${23 + i}`] !== was, `${cell} turned`);
    }
    if (i === 4) {
      for (let k = 0; k < faster; ++k) await tapMouse(page, line, 'spd_plus');
      await live.until((l) => l.frame_rate === 55, 'tempo 10');
    }
    // Held once a tap's lit touch box is gone (it stays through the frame after its own).
    const held = await page.evaluate(() => { const f = window.stepbeat.frames() + 8; window.stepbeat.holdAfter(f); return f; });
    await page.waitForFunction((f) => window.stepbeat.frames() === f + 1, held);
    const differ = await page.evaluate(() => {
      const c = document.getElementById('app'), cx = c.getContext('2d');
      window.stepbeat.showAt(0);
      const shown = cx.getImageData(0, 0, c.width, c.height).data;
      window.stepbeat.redrawWhole();
      const whole = cx.getImageData(0, 0, c.width, c.height).data;
      let n = 0, most = 0, l = c.width, t = c.height, r = -1, b = -1;
      for (let j = 0; j < shown.length; ++j) {
        if (shown[j] === whole[j]) continue;
        ++n;
        most = Math.max(most, Math.abs(shown[j] - whole[j]));
        const x = (j >> 2) % c.width, y = Math.floor((j >> 2) / c.width);
        l = Math.min(l, x); t = Math.min(t, y); r = Math.max(r, x + 1); b = Math.max(b, y + 1);
      }
      // And a drawing between frames over it, which the next frame must take away.
      window.stepbeat.showAt(0.5);
      return { n, most, box: [l, t, r, b], frame: window.stepbeat.frames() };
    });
    if (differ.n > worst) where = `frame ${differ.frame}, in [${differ.box}], by up to ${differ.most}`;
    worst = Math.max(worst, differ.n);
    level = Math.max(level, differ.most);
    ++rounds;
    await page.evaluate(() => window.stepbeat.holdAfter(-1));
  }
  const after = await page.evaluate(() => window.stepbeat.between());
  const frames = after.frames - before.frames, whole = after.whole - before.whole;
  const c = await page.evaluate(() => { const e = document.getElementById('app'); return e.width * e.height; });
  const share = (after.framePixels - before.framePixels) / Math.max(1, frames - whole) / c;
  // Where pictures are drawn at another size than painted, the browser's filtering at a
  // place's edge may round a channel of a pixel otherwise: a level or two, a few bytes.
  const exact = size === '1280 x 720';
  check(rounds === 10 && (exact ? worst === 0 : worst <= 64 && level <= 2),
    `${size}: a frame drawn in places is the frame drawn whole${exact ? ', byte for byte' : ' to within two levels of a channel at a few bytes'}, before and at tempo 10 (${rounds} held frames, at most ${worst} bytes differ${where ? ', ' + where : ''})`);
  check(frames > 0 && whole < frames / 10 && share < 0.1,
    `${size}: the frames are drawn in places (${frames - whole} of ${frames}), ${(100 * share).toFixed(1)} % of the canvas each on average`);
}

// Where a captured stream's onsets are, as bench/onsets.py finds them: the first sample
// above the threshold after GAP samples of silence.
function findOnsets(samples) {
  const THRESHOLD = 0.02, SILENCE = 1e-6, GAP = 1000;
  const found = [];
  let quiet = GAP;
  for (let i = 0; i < samples.length; ++i) {
    const a = Math.abs(samples[i]);
    if (a > THRESHOLD && quiet >= GAP) found.push(i);
    quiet = a < SILENCE ? quiet + 1 : 0;
  }
  return found;
}

// The tempo levels whose onsets are checked, how many steps of each, and what renders the
// stream: the worklet on the audio thread, or the fallback ScriptProcessor on the page's
// main thread (index.html?audio=script).
const ONSET_CASES = [
  { level: 1, steps: 10, output: 'worklet' },
  { level: 5, steps: 20, output: 'worklet' },
  { level: 10, steps: 40, output: 'worklet' },
  { level: 10, steps: 30, output: 'script', query: '&audio=script' },
];
const PADS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50];

// A live page at a tempo level with the given pads on, the sound started by the taps,
// tracing stopped. Track 1's sound is replaced by the measuring click of bench/onsets.py.
async function playingPage(browser, server, { level, pads, query = '' }) {
  const click = path.join(outDir, 'click.wav');
  if (!fs.existsSync(click)) spawnSync('python3', [path.join(srcDir, 'bench', 'onsets.py'), '--write-click', click]);
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  // The page makes its sounds itself: the click is handed to it as a file of its own.
  await context.addInitScript((b64) => { window.stepbeatSoundFiles = { 'snd3.wav': b64 }; }, fs.readFileSync(click).toString('base64'));
  const page = await context.newPage();
  page.on('pageerror', (e) => failures.push(`page error: ${e}`));
  await page.goto(server.url + 'index.html?trace' + query);
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
  const live = new S.LiveTrace(page);
  const line = await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'obj1'), 'the sequencer screen');
  for (const i of pads) await tapMouse(page, line, `obj${i}`);
  for (let l = 5; l !== level; l += level > 5 ? 1 : -1) await tapMouse(page, line, level > 5 ? 'spd_plus' : 'spd_minus');
  const fps = 5 * (level + 1);
  await live.until((l) => l.frame_rate === fps && pads.every((i) => state(l)[`r${i}`] === 1), `${pads.length} pads on at ${fps} fps`);
  await page.evaluate(() => window.stepbeat.trace(false));
  await page.waitForFunction(() => window.stepbeat.audio() && window.stepbeat.audio().base !== null &&
    window.stepbeat.audio().sounds);
  return { context, page, fps };
}

// Captures the stream while the page runs `frames` more frames, and until the last
// frames' sounds are rendered. Returns the capture, its first stream sample, the frames'
// onsets ("FRAME ONSET RESYNCS" lines) and the counters before and after.
async function captureFrames(page, frames, during = null) {
  const before = await page.evaluate(() => { window.stepbeat.startCapture(); return window.stepbeat.freshStats(); });
  if (during) await during();
  await page.waitForFunction(([f, n]) => window.stepbeat.frames() >= f + n, [before.frames, frames], { timeout: 120000 });
  // The last frames' sounds lie up to the latency ahead of the stream.
  const onsetsAt = await page.evaluate(() => { const s = window.stepbeat.stats(); return s.stream + 2 * s.latency; });
  await page.waitForFunction((t) => window.stepbeat.stats().stream >= t, onsetsAt, { timeout: 60000 });
  const got = await page.evaluate(async () => ({ b64: await window.stepbeat.stopCapture(), start: window.stepbeat.captureStart(),
    holes: window.stepbeat.captureHoles(), onsets: window.stepbeat.takeOnsets(), stats: await window.stepbeat.freshStats(),
    audio: window.stepbeat.audio() }));
  const raw = Buffer.from(got.b64, 'base64');
  const samples = new Float32Array(raw.buffer, raw.byteOffset, raw.length / 4);
  const asked = got.onsets.split('\n').filter(Boolean).map((l) => l.split(' ').map(Number))
    .map(([frame, onset, resyncs]) => ({ frame, onset, resyncs }));
  return { ...got, raw, samples, asked, before };
}

// How far the frames' onsets are from a grid of `ideal` samples: every interval a whole
// number of steps within the largest deviation (intervals across a resync of the timeline,
// which only a stall brings, left out).
function onsetGrid(asked, ideal) {
  let steps = 0, worst = 0, resynced = 0;
  for (let i = 1; i < asked.length; ++i) {
    if (asked[i].resyncs !== asked[i - 1].resyncs) { ++resynced; continue; }
    const iv = asked[i].onset - asked[i - 1].onset, k = Math.max(1, Math.round(iv / ideal));
    worst = Math.max(worst, Math.abs(iv - k * ideal));
    steps += k;
  }
  return { steps, worst, resynced };
}

// The WAV file's samples as little-endian 16-bit bytes (its data chunk).
function wavData(buf) {
  for (let at = 12; at + 8 <= buf.length;) {
    const id = buf.toString('ascii', at, at + 4), len = buf.readUInt32LE(at + 4);
    if (id === 'data') return buf.subarray(at + 8, at + 8 + len);
    at += 8 + len + (len & 1);
  }
  return null;
}

// A phone's page: the sounds it makes, installing, offline, portrait, the wake lock.
async function phoneTests(browser, server) {
  const PHONE = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

  // The sounds the page made in its worker are the desktop's generated files, sample for
  // sample; the rhythm's three come first, and no sound file is fetched.
  {
    const context = await browser.newContext({ viewport: { width: 800, height: 360 }, ...PHONE });
    await context.addInitScript(() => { window.stepbeatKeepSounds = true; });
    const page = await context.newPage();
    page.on('pageerror', (e) => failures.push(`page error: ${e}`));
    const asked = [];
    page.on('request', (r) => asked.push(new URL(r.url()).pathname));
    await page.goto(server.url);
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.marks().sounds !== undefined, null, { timeout: 60000 });
    const soundsDir = path.join(path.dirname(stepbeat), 'assets', 'sounds');
    const names = fs.readdirSync(soundsDir).filter((f) => f.endsWith('.wav')).sort();
    let same = 0;
    const differ = [];
    for (const name of names) {
      const b64 = await page.evaluate((n) => window.stepbeat.soundSamples(n), name);
      const want = wavData(fs.readFileSync(path.join(soundsDir, name)));
      if (b64 !== null && want && Buffer.from(b64, 'base64').equals(want)) ++same;
      else differ.push(name);
    }
    check(names.length === 51 && same === names.length,
      `the page's ${same} of ${names.length} sounds are the desktop's generated files sample for sample` +
      (differ.length ? ` (differ: ${differ.slice(0, 8).join(' ')})` : ''));
    const marks = await page.evaluate(() => window.stepbeat.marks());
    check(marks['rhythm-sounds'] < marks.sounds && !asked.some((p) => p.endsWith('.wav')),
      `the rhythm's sounds were in at ${marks['rhythm-sounds'].toFixed(0)} ms, all at ${marks.sounds.toFixed(0)} ms; ` +
      'no sound file fetched');
    await context.close();
  }

  // Installs: the manifest and its icons, the worker that controls the page, and nothing the
  // browser holds against installing it.
  {
    const context = await browser.newContext({ viewport: { width: 800, height: 360 }, ...PHONE });
    const page = await context.newPage();
    page.on('pageerror', (e) => failures.push(`page error: ${e}`));
    await page.goto(server.url + 'index.html?trace');
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    const data = JSON.parse(manifest.data || '{}');
    const icons = (data.icons || []).map((i) => i.sizes).sort().join(' ');
    check(manifest.errors.length === 0 && data.display === 'standalone' && data.orientation === 'landscape' &&
      icons === '192x192 512x512 512x512' && data.theme_color && data.background_color,
      `the manifest is found and sound: ${data.name}, ${data.display}, ${data.orientation}, icons ${icons}` +
      (manifest.errors.length ? ` (errors ${JSON.stringify(manifest.errors)})` : ''));
    const iconSizes = await page.evaluate(async (list) => Promise.all(list.map(async (i) => {
      const img = new Image();
      img.src = new URL(i.src, location.href).href;
      await img.decode();
      return `${img.naturalWidth}x${img.naturalHeight}`;
    })), data.icons || []);
    check(iconSizes.join(' ') === (data.icons || []).map((i) => i.sizes).join(' '),
      `the manifest's icons are the sizes it says (${iconSizes.join(' ')})`);
    // The maskable one: opaque to its edges (a launcher cuts it to its own shape), and every
    // bright pixel of the picture (the lanes, the playhead) within the centred circle of 80 %
    // of its side that every such shape keeps.
    const maskable = (data.icons || []).filter((i) => i.purpose === 'maskable');
    if (check(maskable.length === 1, `the manifest has a maskable icon (${maskable.map((i) => i.src)})`)) {
      const png = S.readPng(fs.readFileSync(path.join(pageDir, decodeURIComponent(new URL(maskable[0].src, server.url).pathname))));
      const { width: w, height: h, rgba } = png;
      let clear = 0, bright = 0, outside = 0;
      for (let y = 0; y < h; ++y) {
        for (let x = 0; x < w; ++x) {
          const i = (y * w + x) * 4;
          if (rgba[i + 3] !== 255) ++clear;
          if (Math.max(rgba[i], rgba[i + 1], rgba[i + 2]) < 0x80) continue;
          ++bright;
          if (Math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2) > 0.4 * w) ++outside;
        }
      }
      check(w === h && w >= 512 && clear === 0 && bright > 0.05 * w * h && outside === 0,
        `the maskable icon is opaque and its picture within the safe circle (${w}x${h}: ${clear} pixels not opaque, ` +
        `${bright} bright, ${outside} outside the circle)`);
    }
    const inst = await cdp.send('Page.getInstallabilityErrors').catch((e) => ({ failed: String(e) }));
    // A context of playwright's is off the record, which alone keeps a page from installing.
    const held = (inst.installabilityErrors || []).map((e) => e.errorId).filter((id) => id !== 'in-incognito');
    check(!inst.failed && held.length === 0, `nothing keeps the page from installing (${JSON.stringify(inst)})`);
    const cached = await page.evaluate(async () => {
      const keys = await caches.keys();
      const c = await caches.open(keys.find((k) => k.startsWith('stepbeat-')));
      return { keys, n: (await c.keys()).length, files: Object.keys(window.stepbeatFiles).length };
    });
    check(cached.keys.length === 1 && cached.n >= cached.files + 2,
      `the worker controls the page and keeps its ${cached.n} files under one version (${cached.keys[0]})`);

    // Offline after that one visit: it loads, plays and saves.
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready, null, { timeout: 30000 });
    const live = new S.LiveTrace(page);
    const seq = await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'obj1'), 'the sequencer offline');
    await tapMouse(page, seq, 'obj2');
    await live.until((l) => state(l).r2 === 1, 'pad 2 on offline');
    await page.waitForFunction(() => window.stepbeat.marks().sounds !== undefined && window.stepbeat.stats().voices > 0,
      null, { timeout: 60000 });
    const stats = await page.evaluate(() => window.stepbeat.stats());
    check(stats.audio && stats.voices > 0, `offline, the page loads and plays (${stats.voices} voices)`);
    check(await page.evaluate(() => window.stepbeat.check.saveSlot(4, 'offline beat')), 'offline, slot 4 saved');
    await page.waitForFunction(() => !window.stepbeat.check.syncing());
    await page.reload();
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready, null, { timeout: 30000 });
    const name = await page.evaluate(() => window.stepbeat.check.slotName(4));
    check(name === 'offline beat', `offline, the saved slot is there after a reload (${JSON.stringify(name)})`);
    await context.close();
  }

  // Portrait: a card asks to turn the phone, above the band the app plays in; the loop
  // plays on, and a first touch asks for the whole screen.
  {
    const context = await browser.newContext({ viewport: { width: 360, height: 800 }, ...PHONE });
    const page = await context.newPage();
    page.on('pageerror', (e) => failures.push(`page error: ${e}`));
    await page.goto(server.url + 'index.html?trace');
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    const live = new S.LiveTrace(page);
    const seq = await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'obj1'), 'the sequencer in portrait');
    const card = await page.evaluate(() => {
      const r = document.querySelector('#turn div').getBoundingClientRect();
      const band = (innerHeight - innerWidth * 720 / 1280) / 2;
      return { shown: getComputedStyle(document.getElementById('turn')).display !== 'none', top: r.top, bottom: r.bottom, band,
        text: document.getElementById('turn').textContent.replace(/\s+/g, ' ').trim() };
    });
    check(card.shown && card.top >= 0 && card.bottom <= card.band && /Turn your phone/.test(card.text),
      `in portrait a card asks to turn the phone, above the app's band (${card.top.toFixed(0)}..${card.bottom.toFixed(0)} px, band from ${card.band.toFixed(0)})`);
    const player = (l) => (l.elements.find((e) => e.kind === 'player_o') || {}).x;
    const from = player(seq);
    for (const pad of ['obj1', 'obj6']) await tapMouse(page, seq, pad);
    const moved = await live.until((l) => l.frame >= seq.frame + 20 && l.plays.length > 0, 'the loop playing in portrait');
    check(player(moved) !== from, `the loop plays on in portrait (frame ${moved.frame}, playhead ${from} -> ${player(moved)}, plays ${moved.plays})`);
    await tapTouch(page, live.lines[live.lines.length - 1], 'obj23');
    await live.until((l) => state(l).r23 === 1, 'pad 23 on by touch in portrait');
    const full = await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 10000 })
      .then(() => true, () => false);
    check(full, 'the first touch asked for the whole screen');
    // The name prompt on a phone held upright: its question, field and buttons stand
    // inside its form, and the form on the screen.
    await page.evaluate(() => window.stepbeat.check.prompt("What's your rhythm name?", ''));
    await page.waitForSelector('#prompt:not([hidden])');
    const fit = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect();
      const form = box(document.getElementById('prompt-form'));
      const out = [...document.querySelectorAll('#prompt-form label, #prompt-form input, #prompt-form button')]
        .filter((e) => { const b = box(e); return b.left < form.left || b.right > form.right || b.top < form.top || b.bottom > form.bottom; })
        .map((e) => `${e.id || e.textContent} ${Math.round(box(e).left)}..${Math.round(box(e).right)}`);
      return { out, form: [form.left, form.right].map(Math.round), onScreen: form.left >= 0 && form.right <= innerWidth };
    });
    check(fit.onScreen && fit.out.length === 0,
      `in portrait the name prompt's parts stand inside its form (${fit.form[0]}..${fit.form[1]} px)` +
      (fit.out.length ? `: ${fit.out.join(', ')} stand out` : ''));
    await context.close();
    // In landscape, no card.
    const wide = await browser.newContext({ viewport: { width: 800, height: 360 }, ...PHONE });
    const p2 = await wide.newPage();
    await p2.goto(server.url);
    await p2.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    check(await p2.evaluate(() => getComputedStyle(document.getElementById('turn')).display === 'none'), 'in landscape, no card');
    await wide.close();
    await keyboardUnderPrompt(browser, server, PHONE);
  }

  // The page's own splash and the app's start-up screen that replaces it draw the name,
  // its line and the emblem on the same rows: nothing jumps at the hand-over. The app is
  // held back a moment so that the page's splash is taken alone.
  {
    const context = await browser.newContext({ viewport: { width: 800, height: 360 }, ...PHONE });
    const page = await context.newPage();
    let release;
    const held = new Promise((r) => { release = r; });
    await page.route(/stepbeat\.[0-9a-f]+\.js$/, async (route) => { await held; await route.continue(); });
    await page.goto(server.url + 'index.html?trace');
    await page.waitForFunction(() => document.fonts.status === 'loaded' && !document.getElementById('splash').hidden);
    // Rows with light pixels in the middle of the screen: the name, its line, the emblem.
    const rows = (png) => {
      const { width, height, rgba } = S.readPng(png);
      const out = [];
      for (let y = 0; y < height; ++y) {
        let light = false;
        for (let x = Math.floor(width * 0.3); x < width * 0.7 && !light; ++x) {
          const i = (y * width + x) * 4;
          light = rgba[i] + rgba[i + 1] + rgba[i + 2] > 3 * 150;
        }
        if (light && (!out.length || out[out.length - 1][1] !== y - 1)) out.push([y, y]);
        else if (light) out[out.length - 1][1] = y;
      }
      return out;
    };
    const before = rows(await page.screenshot());
    release();
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    const live = new S.LiveTrace(page);
    await live.until((l) => l.frame >= 5, 'the start-up screen');
    const f = await page.evaluate(() => { const f = window.stepbeat.frames() + 1; window.stepbeat.holdAfter(f); return f; });
    await page.waitForFunction((n) => window.stepbeat.frames() === n + 1, f);
    const after = rows(await page.screenshot());
    await page.evaluate(() => window.stepbeat.holdAfter(-1));
    // The page's splash has a line of its own under the emblem ("loading…").
    const same = after.length >= 3 && after.every((r, i) => before[i] && Math.abs(before[i][0] - r[0]) <= 3 * 2 &&
      Math.abs(before[i][1] - r[1]) <= 3 * 2);
    check(same, `the page's splash stands where the app's start-up screen draws (rows ${JSON.stringify(before.slice(0, 4))}, ` +
      `the app's ${JSON.stringify(after.slice(0, 4))})`);
    await context.close();
  }

  // Storage blocked (a browser that keeps no files for the page: IndexedDB refused): the
  // app plays, and a notice says that rhythms cannot be saved, over the bottom band
  // between the corner buttons, taking no tap.
  {
    const context = await browser.newContext({ viewport: { width: 800, height: 360 }, ...PHONE });
    await context.addInitScript(() => Object.defineProperty(window, 'indexedDB',
      { get() { throw new DOMException('The operation is insecure.', 'SecurityError'); } }));
    const page = await context.newPage();
    await page.goto(server.url + 'index.html?trace');
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    const live = new S.LiveTrace(page);
    const seq = await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'obj1'), 'the sequencer, storage blocked');
    const edges = async (kind) => {
      const [l, t, r, b] = seq.elements.find((e) => e.kind === kind).box;
      const at = async (x, y) => S.aim(page, { ...seq, elements: [{ kind, box: [x, y, x, y] }] }, kind);
      const [a, z] = [await at(l, t), await at(r, b)];
      return [a.x, a.y, z.x, z.y];
    };
    const left = await edges('goto_training_o'), right = await edges('go_to_snd_room');
    const note = await page.evaluate(() => {
      const n = document.getElementById('notice');
      if (!n) return { shown: false, text: '', box: [], taps: false, status: null };
      const b = n.getBoundingClientRect();
      return { shown: !n.hidden && b.width > 0, text: n.textContent, box: [b.left, b.top, b.right, b.bottom],
        taps: getComputedStyle(n).pointerEvents !== 'none', status: n.getAttribute('role') };
    });
    check(note.shown && /cannot be saved/.test(note.text) && note.status === 'status' && !note.taps &&
      note.box[0] >= left[2] && note.box[2] <= right[0] && note.box[3] <= 360,
      `storage blocked, a notice says rhythms cannot be saved, between the corner buttons ` +
      `(${note.box.map(Math.round)} between ${Math.round(left[2])} and ${Math.round(right[0])}): ${JSON.stringify(note.text)}`);
    await context.close();
  }

  // The screen is kept awake while the rhythm plays, and let go while it is paused (the
  // browser's lock stood in for, to see what the page asks of it).
  {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    await context.addInitScript(() => {
      window.lockLog = [];
      const fake = { request: () => {
        window.lockLog.push('request');
        const l = new EventTarget();
        l.release = () => { window.lockLog.push('release'); l.dispatchEvent(new Event('release')); return Promise.resolve(); };
        return Promise.resolve(l);
      } };
      Object.defineProperty(navigator, 'wakeLock', { value: fake, configurable: true });
    });
    const page = await context.newPage();
    await page.goto(server.url + 'index.html?trace');
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    const live = new S.LiveTrace(page);
    await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'obj1'), 'the sequencer');
    await page.waitForFunction(() => window.stepbeat.wakeLock().held);
    await page.keyboard.press('Space');
    await live.until((l) => state(l).on === 1, 'paused by Space');
    await page.waitForFunction(() => !window.stepbeat.wakeLock().held);
    const saidPaused = await page.evaluate(() => window.stepbeat.said());
    await page.keyboard.press('Space');
    await live.until((l) => state(l).on === 0, 'playing again');
    await page.waitForFunction(() => window.stepbeat.wakeLock().held);
    const log = await page.evaluate(() => window.lockLog.join(' '));
    check(log === 'request release request', `the screen is kept awake while the rhythm plays, not while paused (${log})`);

    await hiddenAndBack(page, live, 'worklet', true);
    await page.waitForFunction(() => /Playing/.test(window.stepbeat.said()));
    for (let i = 0; i < 2; ++i) await tapMouse(page, live.lines[live.lines.length - 1], 'spd_plus');
    await page.waitForFunction(() => /Tempo 7 of 10/.test(window.stepbeat.said()), null, { timeout: 10000 }).catch(() => {});
    const saidTempo = await page.evaluate(() => window.stepbeat.said());
    check(/^Paused/.test(saidPaused) && /Tempo 7 of 10 \(40 frames a second\)/.test(saidTempo),
      `the live region tells what plays and the tempo (${JSON.stringify(saidPaused)}, ${JSON.stringify(saidTempo)})`);
    await context.close();
  }

  // The phone's back: the sounds and saves screens go back to the sequencer, the name
  // prompt is cancelled, and on the sequencer a back says another leaves; the page stays.
  {
    const { context, page, live, seq } = await openLive(browser, server, { viewport: { width: 800, height: 360 }, ...PHONE });
    const url = page.url();
    const back = () => page.goBack({ timeout: 10000 });
    await tapTouch(page, seq, 'go_to_snd_room');
    await live.until((l) => l.camera_x === 2560, 'the sound screen');
    await back();
    const fromSounds = await live.until((l) => l.camera_x === 0 && l.world === 'main_r', 'back from the sound screen').catch(() => null);
    let l = await live.poll();
    await tapTouch(page, l, 'goto_training_o');
    await live.until((x) => x.camera_x > 0 && x.elements.some((e) => e.kind === 'save3_o'), 'the saves screen');
    await back();
    const fromSaves = await live.until((x) => x.camera_x === 0, 'back from the saves screen').catch(() => null);
    check(fromSounds && fromSaves && page.url() === url,
      `back takes the sounds and the saves screen to the sequencer, on the page (${page.url() === url ? 'same page' : page.url()})`);
    l = await live.poll();
    await tapTouch(page, l, 'obj5');
    await page.evaluate(() => window.stepbeat.check.prompt("What's your rhythm name?", ''));
    await page.waitForSelector('#prompt:not([hidden])');
    await back();
    const closed = await page.waitForSelector('#prompt', { state: 'hidden', timeout: 10000 }).then(() => true, () => false);
    l = await live.poll();
    await back();
    const said = await page.waitForFunction(() => {
      const n = document.getElementById('notice');
      return n && !n.hidden && /back again/.test(n.textContent) ? n.textContent : null;
    }, null, { timeout: 10000 }).then((h) => h.jsonValue(), () => null);
    const after = await live.until((x) => x.frame > l.frame + 10, 'frames after the back on the sequencer').catch(() => null);
    check(closed && said && after && after.camera_x === 0 && page.url() === url,
      `back closes the name prompt; on the sequencer it says ${JSON.stringify(said)} and the page plays on`);
    // A touch puts the entry back: the next back no longer leaves, and the notice goes.
    await tapTouch(page, after, 'obj7');
    const gone = await page.waitForFunction(() => document.getElementById('notice').hidden, null, { timeout: 10000 })
      .then(() => true, () => false);
    await back();
    const stays = await live.until((x) => x.frame > after.frame + 20, 'frames after a second back').catch(() => null);
    check(gone && stays && page.url() === url, 'a touch after it takes the notice away, and the next back keeps the page');
    await context.close();
  }

  // A browser that lets sound start, and the whole screen be asked for, only at a touch's
  // lift (the standard's rule for a touch, and iOS's Safari's for sound): the first tap
  // starts both. The browser's rule is stood in for: resume() and requestFullscreen() are
  // refused but in a touchend or a touch's pointerup.
  {
    const context = await browser.newContext({ viewport: { width: 800, height: 360 }, ...PHONE });
    await context.addInitScript(() => {
      let lift = false;
      for (const t of ['touchend', 'pointerup']) {
        window.addEventListener(t, (e) => {
          if (t === 'touchend' || e.pointerType === 'touch') { lift = true; setTimeout(() => { lift = false; }, 0); }
        }, true);
      }
      const Real = window.AudioContext, resume = Real.prototype.resume, full = Element.prototype.requestFullscreen;
      window.AudioContext = class extends Real {
        constructor(...a) { super(...a); Real.prototype.suspend.call(this); }
      };
      window.AudioContext.prototype.resume = function () {
        return lift ? resume.call(this) : Promise.reject(new DOMException('not allowed yet', 'NotAllowedError'));
      };
      Element.prototype.requestFullscreen = function (...a) {
        return lift ? full.apply(this, a) : Promise.reject(new TypeError('Permissions check failed'));
      };
    });
    const page = await context.newPage();
    await page.goto(server.url + 'index.html?trace');
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    const live = new S.LiveTrace(page);
    const seq = await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'obj1'), 'the sequencer');
    await tapTouch(page, seq, 'obj3');
    const running = await page.waitForFunction(() => window.stepbeat.audio() && window.stepbeat.audio().state === 'running',
      null, { timeout: 10000 }).then(() => true, () => false);
    const full = await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 10000 })
      .then(() => true, () => false);
    check(running && full, `where only a touch's lift counts, the first tap starts the sound (${running}) and asks for the whole screen (${full})`);
    // iOS leaves a context 'interrupted' after a call or an alarm until a resume in a
    // user's act: the next tap resumes it.
    await page.evaluate(() => {
      const real = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'state').get;
      window.__interrupted = true;
      Object.defineProperty(BaseAudioContext.prototype, 'state', { configurable: true,
        get() { return window.__interrupted ? 'interrupted' : real.call(this); } });
      const resume = AudioContext.prototype.resume;
      AudioContext.prototype.resume = function () { window.__interrupted = false; return resume.call(this); };
    });
    let l = await live.poll();
    await tapTouch(page, l, 'obj4');
    const resumed = await page.waitForFunction(() => !window.__interrupted, null, { timeout: 10000 }).then(() => true, () => false);
    check(resumed, 'a context left interrupted (as iOS leaves it after a call) is resumed by the next tap');
    await context.close();
  }

  // A tab the browser discards while hidden (as a phone does for the memory) comes back
  // with the rhythm it was hidden with; a reload starts afresh. A discarded page is ended
  // without the pagehide that a page left gets, which the test stands in for by keeping
  // the pagehide from clearing the tab's storage.
  {
    const { context, page, live, seq } = await openLive(browser, server, { viewport: { width: 1280, height: 720 } });
    for (const pad of ['obj3', 'obj25']) await tapMouse(page, seq, pad);
    await live.until((l) => state(l).r3 === 1 && state(l).r25 === 1, 'two pads on');
    await S.setHidden(page, true);
    await page.evaluate(() => { Storage.prototype.removeItem = () => {}; });
    await page.goto(server.url + 'index.html?trace');
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    let again = new S.LiveTrace(page);
    const back = await again.until((l) => l.world === 'main_r' && state(l).r3 === 1 && state(l).r25 === 1,
      'the rhythm back after the discard').catch(() => null);
    const others = back ? Object.keys(back.state).filter((k) => /^r[0-9]+$/.test(k) && back.state[k] === 1) : [];
    check(back && others.join() === 'r3,r25',
      `a tab discarded while hidden comes back with its rhythm (steps on: ${others.join(', ') || 'none'})`);
    // Hidden and shown again (the rhythm kept meanwhile), then reloaded: afresh.
    await S.setHidden(page, true, false);
    const keptThen = await page.evaluate(() => sessionStorage.getItem('stepbeat.rhythm'));
    await page.reload();
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    again = new S.LiveTrace(page);
    const fresh = await again.until((l) => l.world === 'main_r' && l.frame > 60, 'the sequencer after a reload');
    check(keptThen && state(fresh).r3 === 0 && state(fresh).r25 === 0, 'a reload starts afresh, though the rhythm was kept while hidden');
    await context.close();
  }

  // Hidden and back on the ScriptProcessor fallback.
  {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(server.url + 'index.html?trace&audio=script');
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    const live = new S.LiveTrace(page);
    await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'obj1'), 'the sequencer');
    await hiddenAndBack(page, live, 'script', false);
    await context.close();
  }
}

// Hidden (as the page is told: a headless browser never hides it) the page runs no frame,
// its sound stops (and the screen's wake lock goes, where `lock`); back, the frames go on
// where they stopped, every onset on the stream beside the mixer, never on the page's own
// clock. Track 1 is switched on at every step first.
async function hiddenAndBack(page, live, output, lock) {
  for (let i = 1; i <= 10; ++i) await tapMouse(page, live.lines[live.lines.length - 1], `obj${i}`);
  await live.until((l) => [1, 2, 3, 4, 5, 6, 7, 8, 9, 10].every((i) => state(l)[`r${i}`] === 1), 'track 1 on every step');
  await page.waitForFunction(() => window.stepbeat.audio() && window.stepbeat.audio().base !== null && window.stepbeat.audio().sounds &&
    window.stepbeat.audio().state === 'running');
  await page.evaluate(() => window.stepbeat.startCapture());
  const setHidden = (h) => S.setHidden(page, h);
  const rafs = (n) => page.evaluate((k) => new Promise((done) => { const f = () => (--k > 0 ? requestAnimationFrame(f) : done()); requestAnimationFrame(f); }), n);
  await setHidden(true);
  await page.waitForFunction(() => window.stepbeat.audio().state === 'suspended');
  const hiddenAt = await page.evaluate(() => window.stepbeat.frames());
  await rafs(30);
  const hiddenEnd = await page.evaluate(() => ({ frames: window.stepbeat.frames(), lock: window.stepbeat.wakeLock().held }));
  await setHidden(false);
  await page.waitForFunction((f) => window.stepbeat.audio().state === 'running' && window.stepbeat.frames() >= f + 30, hiddenAt,
    { timeout: 30000 });
  const back = await page.evaluate(() => ({ onsets: window.stepbeat.takeOnsets(), stats: window.stepbeat.stats(), lock: window.stepbeat.wakeLock().held }));
  const heard = await page.evaluate(async () => ({ b64: await window.stepbeat.stopCapture(), start: window.stepbeat.captureStart(),
    hushedAt: window.stepbeat.audio().hushedAt, kind: window.stepbeat.audio().output,
    played: window.stepbeat.audio().hushPlayed, stopped: window.stepbeat.audio().suspendedAt }));
  const far = back.onsets.split('\n').filter(Boolean).map((l) => Number(l.split(' ')[1]))
    .filter((o) => Math.abs(o - back.stats.stream) > 48000);
  check(hiddenEnd.frames === hiddenAt && (!lock || (!hiddenEnd.lock && back.lock)) && far.length === 0 &&
    back.onsets.split('\n').filter(Boolean).length >= 3,
    `${output}: hidden, the page runs no frame (${hiddenAt} -> ${hiddenEnd.frames} over 30 animation frames), its sound stops` +
    `${lock ? ' and the lock goes' : ''}; back, it plays on with every onset beside the stream (${far.length} far from it)`);
  // The stream is whole across the stop (the context's clock stood still), so a sound cut
  // there would be a jump in it: the output ramped to silence before the audio stopped,
  // and back it ramped up from there.
  {
    const raw = Buffer.from(heard.b64, 'base64');
    const s = new Float32Array(raw.buffer, raw.byteOffset, raw.length / 4);
    const k = heard.hushedAt === null ? -1 : heard.hushedAt - heard.start;
    let j = Math.max(k, 0);
    while (j < s.length && s[j] === 0) ++j;
    // Where the hide fell between two hits (a sound shorter than the step), the first sound
    // after is the next hit's onset, at its own level.
    const onsetAt = j < s.length && back.onsets.split('\n').filter(Boolean).some((l) => Number(l.split(' ')[1]) === heard.start + j);
    check(k > 0 && k < s.length && s[k - 1] === 0 && j < s.length && (Math.abs(s[j]) <= 1 / 64 || onsetAt),
      `${output}: hidden, the sound ramps to silence before it stops and back up after (silent from stream sample ` +
      `${heard.hushedAt}, the first sound after ${j < s.length ? s[j].toFixed(5) : 'none'}${onsetAt ? ', a hit\'s onset' : ''})`);
  }
  // The ScriptProcessor's blocks made ahead play on after its mixer has hushed: the
  // context stops only once the hushed block has played.
  if (output === 'script') {
    check(heard.kind === 'script' && heard.played !== null && heard.stopped !== null && heard.stopped >= heard.played,
      `script: the context stopped (at ${heard.stopped}) once the silence had reached the speaker (at ${heard.played})`);
  }
}

// Track 1 on every step (the click), at each level of ONSET_CASES on the display's 60 Hz.
// What is checked holds however busy the machine: the frames give their sounds onsets one
// step of 8 x 48000 / fps samples apart, and the captured output of whatever renders the
// stream has an onset on each of those samples and nowhere else (but for a voice the
// mixer reports late). How many were late or resynced, and how much room the onsets had,
// are real-time figures: measure.js.
async function onsetTests(browser, server) {
  // The worklet's mixer: a plain module, instantiated from bytes with nothing to import.
  const mixerFile = fs.readdirSync(pageDir).find((f) => /^mixer\.[0-9a-f]{10}\.wasm$/.test(f));
  const mod = new WebAssembly.Module(fs.readFileSync(path.join(pageDir, mixerFile)));
  const exported = WebAssembly.Module.exports(mod).map((e) => e.name);
  check(WebAssembly.Module.imports(mod).length === 0 && ['memory', 'sbm_mix', 'sbm_play', 'sbm_sound_set'].every((n) => exported.includes(n)),
    `mixer.wasm imports nothing and exports the mixer (${WebAssembly.Module.imports(mod).length} imports)`);
  for (const c of ONSET_CASES) {
    const label = `level ${c.level} on the ${c.output === 'worklet' ? 'worklet' : 'ScriptProcessor fallback'}`;
    const { context, page, fps } = await playingPage(browser, server, { level: c.level, pads: PADS.slice(0, 10), query: c.query });
    const ideal = 8 * 48000 / fps;
    const got = await captureFrames(page, (c.steps + 2) * 8);
    await context.close();
    fs.writeFileSync(path.join(outDir, `onsets-level${c.level}-${c.output}.raw`), got.raw);
    check(got.audio.output === c.output && got.holes === 0,
      `${label}: the stream is rendered by the ${got.audio.output}, captured without a hole (${got.holes} holes)`);
    const end = got.start + got.samples.length;
    // What the frames asked for, within the capture (with room for the detector's silence).
    const asked = got.asked.filter((o) => o.onset >= got.start + 2000 && o.onset + 2000 <= end);
    const found = findOnsets(got.samples).map((i) => got.start + i)
      .filter((t) => asked.length && t >= asked[0].onset - 1000 && t <= asked[asked.length - 1].onset + 1000);
    const late = got.stats.late - got.before.late;
    const foundSet = new Set(found), askedSet = new Set(asked.map((o) => o.onset));
    const missing = asked.filter((o) => !foundSet.has(o.onset)).length, extra = found.filter((t) => !askedSet.has(t)).length;
    check(asked.length >= c.steps - 3 && missing <= late && extra <= late,
      `${label}: the captured output has an onset on each of the ${asked.length} samples the frames gave their sounds, ` +
      `and no other (${missing} missing, ${extra} elsewhere; ${late} reported late)`);
    const grid = onsetGrid(asked, ideal);
    check(grid.steps >= c.steps - 5 && grid.worst <= 1,
      `${label}: ${fps} fps on the display's rate: ${grid.steps} steps of ${ideal.toFixed(2)} samples, the largest ` +
      `deviation ${grid.worst.toFixed(2)} (${grid.resynced} intervals across a resync left out; latency ` +
      `${got.stats.latency} samples)`);
  }
}

// A full pattern (all 30 pads) at tempo level 10 while the page's main thread is blocked
// for STALL_MS every 2 s. The worklet's own counters say whether what it was playing broke:
// no sample of the context's stream left unrendered (gaps), no quantum silent for want of
// the mixer (underruns), no voice cut by the cap; the capture it posted has no hole and
// sound in every stall. The frames that the stalls made late keep their onsets on the
// step grid (the desktop's pacing rule: at their ideal samples, or a resync); which voices
// came too late to start on time is a real-time figure (measure.js).
const STALLS = 5, STALL_MS = 200;
async function stallTests(browser, server) {
  const { context, page, fps } = await playingPage(browser, server, { level: 10, pads: PADS });
  const got = await captureFrames(page, Math.ceil((STALLS * 2 + 0.5) * fps), () => page.evaluate(([n, ms]) => {
    // Each stall notes the stream sample it began on (the page's clock) and how long it held.
    window.stalls = [];
    const timer = setInterval(() => {
      const t0 = performance.now(), s0 = window.stepbeat.audio().time * 48000 - window.stepbeat.audio().base;
      while (performance.now() - t0 < ms) { /* the main thread held */ }
      window.stalls.push({ from: s0, ms: performance.now() - t0 });
      if (window.stalls.length === n) clearInterval(timer);
    }, 2000);
  }, [STALLS, STALL_MS]));
  const stalls = await page.evaluate(() => window.stalls);
  await context.close();
  fs.writeFileSync(path.join(outDir, 'stalls.raw'), got.raw);
  const s = got.stats, b = got.before;
  check(stalls.length === STALLS && stalls.every((x) => x.ms >= STALL_MS),
    `the main thread was held ${stalls.length} times for ${stalls.map((x) => x.ms.toFixed(0)).join(', ')} ms`);
  check(got.audio.output === 'worklet' && s.gaps === b.gaps && s.underruns === b.underruns && s.dropped === b.dropped &&
    s.lost === b.lost && got.holes === 0,
    `the worklet reports no gap in what it played through the stalls: ${s.gaps - b.gaps} samples unrendered, ` +
    `${s.underruns - b.underruns} silent quanta, ${s.dropped - b.dropped} voices cut, ${s.lost - b.lost} lost, ` +
    `${got.holes} holes in its capture (${s.quanta - b.quanta} quanta rendered)`);
  // Sound through every stall: the capture has signal in each stall's span.
  const loudest = stalls.map((x) => {
    const from = Math.max(0, Math.round(x.from - got.start)), to = Math.min(got.samples.length, from + Math.round(x.ms * 48));
    let m = 0;
    for (let i = from; i < to; ++i) m = Math.max(m, Math.abs(got.samples[i]));
    return to > from ? m : -1;
  });
  check(loudest.every((m) => m > 0.01),
    `it sounded through every stall (loudest sample in each: ${loudest.map((m) => m.toFixed(3)).join(', ')})`);
  const grid = onsetGrid(got.asked, 8 * 48000 / fps);
  check(got.asked.length >= STALLS * 2 * fps / 8 - 5 && grid.worst <= 1,
    `the frames late through the stalls kept their onsets on the step grid: ${grid.steps} steps, the largest deviation ` +
    `${grid.worst.toFixed(2)} (${grid.resynced} resyncs; ${s.late - b.late} voices late, least room ${s.slack})`);
}

// The desktop's message on stderr: one line saying what is wrong, as the page shows it.
function desktopMessage(stderr) { return stderr.replace(/\n$/, ''); }

async function scriptedTests(browser, server) {
  const pattern = fs.readFileSync(path.join(e2e, 'pattern.script'), 'utf8');
  const random = fs.readFileSync(path.join(e2e, 'traces', 'random_seed7.script'), 'utf8');
  // label, script, frames (null: none given), more of the query, and what the page must
  // give when the desktop's run is no measure: its status and a pattern of its message.
  const cases = [
    ['pattern.script', pattern, '330'],
    ['the random session', random, '5000'],
    ['a script of its own length', '52 tap obj1\n60 hold hold_to_reset 40\n', null],
    ['a kind not on the screen', '52 tap obj1\n54 tap go_to_main_o\n', '80'],
    ['a bad line', '52 tap obj1\n53 jump 4\n', '80'],
    ['a bad frame count', '52 tap obj1\n', '-3'],
    ['a frame count in hex', '52 tap obj1\n', '0x10'],
    ['a frame count past any number', '52 tap obj1\n', '99999999999999999999'],
    // Longer than the page keeps: a message at once, not a crashed tab or an empty trace.
    ['100000 frames', '52 tap obj1\n', '100000', '', { status: 2, error: /at most 7500 frames.* 100000 / }],
    ['a script 100000 frames long', '52 tap obj1\n99998 tap obj2\n', null, '', { status: 2, error: /at most 7500 frames.* 100001 / }],
    // The most the page runs: the whole trace, as the desktop's.
    ['7500 frames', '52 tap obj1\n60 tap go_to_snd_room\n', '7500'],
    ['a trace past the page\'s limit', random, '5000', '&tracelimit=4000000',
      { status: 1, error: /grew past the 4000000 bytes .* after \d+ frames/ }],
    ['a bad trace limit', pattern, '330', '&tracelimit=-1', { status: 2, error: /tracelimit takes a whole number/ }],
  ];
  let page = null;
  for (const [label, script, frames, query = '', own = null] of cases) {
    const t0 = Date.now();
    if (!page) {
      page = await browser.newPage();
      page.on('pageerror', (e) => failures.push(`page error: ${e}`));
    }
    let r, trace;
    try {
      await page.goto(server.url + 'index.html?script=' + encodeURIComponent(script) +
        (frames !== null ? '&frames=' + frames : '') + query);
      await page.waitForFunction(() => window.stepbeatDone, null, { timeout: 120000 });
      r = await page.evaluate(() => ({ status: window.stepbeatStatus, error: window.stepbeatError,
        seconds: window.stepbeatSeconds, hasTrace: typeof window.stepbeatTrace === 'string' }));
      trace = await S.pageBytes(page, 'window.stepbeatTrace');
    } catch (e) {
      check(false, `scripted ${label}: the page gave no answer (${String(e).split('\n')[0]})`);
      await page.close().catch(() => {});
      page = null;
      continue;
    }
    const shown = JSON.stringify(r.error || '');
    // Whatever the case, a failure says so: never exit 0 with no trace, never a block of text.
    check(!(r.status === 0 && trace.length === 0) && (r.status === 0 || (r.error && !r.error.includes('\n'))),
      `scripted ${label}: exit ${r.status} with ${r.status === 0 ? `${trace.length} bytes of trace` : `one line ${shown}`}`);
    if (own) {
      check(r.status === own.status && own.error.test(r.error || '') && !r.hasTrace,
        `scripted ${label}: exit ${own.status}, no trace, the page's message ${shown}`);
      continue;
    }
    const native = S.nativeRun(stepbeat, script, { frames: frames !== null ? frames : undefined });
    if (native.status === 0) {
      check(r.status === 0 && trace.equals(native.trace) && trace.length > 0,
        `scripted ${label}: the page's trace is the desktop's byte for byte (${trace.length} bytes, ` +
        `${(trace.toString().match(/\n/g) || []).length} frames, run ${r.seconds.toFixed(2)} s, all ${Date.now() - t0} ms)`);
    } else {
      const want = desktopMessage(native.stderr);
      check(r.status === native.status && r.error === want,
        `scripted ${label}: exit ${r.status} and the desktop's message ${shown}` +
        (r.error === want ? '' : ` (the desktop: exit ${native.status}, ${JSON.stringify(want)})`));
    }
  }
  if (page) await page.close();
}

async function serviceTests(browser, server) {
  const { context, page, live, seq } = await openLive(browser, server, { viewport: { width: 1280, height: 720 } });
  // The prompt: the dialog with its question and default, typed into, answered with Enter.
  await page.evaluate(() => window.stepbeat.check.prompt('Name this rhythm', 'Save3'));
  await page.waitForSelector('#prompt:not([hidden])');
  const shown = await page.evaluate(() => ({ q: document.getElementById('prompt-question').textContent,
    v: document.getElementById('prompt-text').value, focused: document.activeElement.id }));
  check(shown.q === 'Name this rhythm' && shown.v === 'Save3' && shown.focused === 'prompt-text',
    `the prompt shows its question and default, the field focused (${JSON.stringify(shown)})`);
  await page.keyboard.type(' süß ♪');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.stepbeat.check.promptAnswers().includes('ok'));
  let answers = await page.evaluate(() => window.stepbeat.check.promptAnswers());
  check(answers === '1 ok Save3 süß ♪\n', `Enter answers OK with the typed text, UTF-8 intact (${JSON.stringify(answers)})`);
  // Cancel, and a press that was down when the prompt opened releases nothing behind it.
  const pad = await S.aim(page, seq, 'obj7');
  await page.mouse.move(pad.x, pad.y);
  await page.mouse.down();
  await page.evaluate(() => window.stepbeat.check.prompt('Another', ''));
  await page.mouse.up();
  await page.click('#prompt-cancel');
  await page.waitForFunction(() => window.stepbeat.check.promptAnswers().includes('2 cancel'));
  answers = await page.evaluate(() => window.stepbeat.check.promptAnswers());
  const input = await page.evaluate(() => window.stepbeat.input());
  check(answers.endsWith('2 cancel\n') && /press [\d.]+ [\d.]+\n\d+ move -1 -1\n\d+ release\n$/.test(input),
    `Cancel answers no; the finger down when the dialog opened is lifted off every control (${JSON.stringify(input.split('\n').slice(-4))})`);

  // A link opens in a new tab.
  const [tab] = await Promise.all([context.waitForEvent('page'),
    page.evaluate((u) => window.stepbeat.check.link(u), server.url + 'manifest.webmanifest?from=stepbeat')]);
  await tab.waitForLoadState().catch(() => {});
  check(tab.url() === server.url + 'manifest.webmanifest?from=stepbeat', `a link opens in a new tab (${tab.url()})`);
  await tab.close();

  // A save slot in IndexedDB, still there after a reload, as the desktop's INI text.
  const name = 'web ✓ rhythm; #1 = [x]';
  check(await page.evaluate((n) => window.stepbeat.check.saveSlot(3, n), name), 'slot 3 saved');
  await page.waitForFunction(() => !window.stepbeat.check.syncing());
  const text = await page.evaluate(() => window.stepbeat.check.storedFile('save3.ini'));
  await page.reload();
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
  const after = await page.evaluate(() => ({ name: window.stepbeat.check.slotName(3), text: window.stepbeat.check.storedFile('save3.ini') }));
  check(after.name === name && after.text === text, `slot 3 outlives a reload (${JSON.stringify(after.name)})`);
  check(/^\[SAVE\]\n/.test(text || '') && text.includes(`\n103 = ${name}\n`) && (text.match(/\n/g) || []).length === 71,
    'the stored file is the slot-file INI text: [SAVE], the name under key 103, 70 keys');
  await context.close();
}

(async () => {
  const server = await S.serve(pageDir);
  const browser = await S.launch();
  try {
    // STEPBEAT_PAGE_TESTS=scripted,sound (say) runs those parts alone.
    const only = (process.env.STEPBEAT_PAGE_TESTS || 'live,fingers,between,sound,stalls,scripted,services,phone').split(',');
    if (only.includes('live')) await liveTests(browser, server);
    if (only.includes('fingers')) await fingerTests(browser, server);
    if (only.includes('between')) await betweenTests(browser, server);
    if (only.includes('sound')) await onsetTests(browser, server);
    if (only.includes('stalls')) await stallTests(browser, server);
    if (only.includes('scripted')) await scriptedTests(browser, server);
    if (only.includes('services')) await serviceTests(browser, server);
    if (only.includes('phone')) await phoneTests(browser, server);
  } catch (e) {
    thrown(e);
  } finally {
    await browser.close();
    server.close();
  }
  if (failures.length) {
    for (const f of [...new Set(failures)].slice(0, 5)) console.log(`  failed: ${f.slice(0, 300)}`);
    console.log(`${failures.length} failed; pictures and captures in ${outDir}`);
    process.exit(1);
  }
  if (process.env.STEPBEAT_KEEP_PICTURES) console.log(`pictures in ${outDir}`);
  else fs.rmSync(outDir, { recursive: true, force: true });
  console.log('all browser checks passed');
})();
