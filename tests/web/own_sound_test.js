#!/usr/bin/env node
// own_sound_test.js: a user's own sound in the built page, in headless Chromium.
//
// usage: node own_sound_test.js PAGE_DIR    (NODE_PATH must reach playwright-core)
//
//   - on the sound screen, drum1 tapped, "Use my own sound" opens the file picker; a WAV
//     of a square wave picked there replaces drum1: the page says so, a tap on drum1 plays
//     it (the mixer's output captured in the page), and the file is kept byte for byte in
//     the IndexedDB directory as sounds/snd3.wav;
//   - a text file picked next is refused with one reason and changes nothing;
//   - after a reload, drum1 still plays the square;
//   - "Built-in sound" brings drum1 back, removes the file, and so after a reload too;
//   - a sound the browser fails to keep (a write aborted, as over the quota), or picked
//     with the site's storage blocked, plays and says it lasts only until the page closes.
'use strict';

const fs = require('fs');
const path = require('path');
const S = require('./support');

const [pageDir] = process.argv.slice(2).map((a) => path.resolve(a));
const { check, thrown, tally } = S.checks();

const GAIN = 0.7, LEVEL = 0.5, HALF = 50, FRAMES = 24000;
// 0.5 s of a square wave at 48 kHz in 16 bits: ±0.5 is exact there.
function squareWav() {
  const data = Buffer.alloc(FRAMES * 2);
  for (let i = 0; i < FRAMES; ++i) data.writeInt16LE(Math.floor(i / HALF) % 2 === 0 ? 16384 : -16384, 2 * i);
  const h = Buffer.alloc(44);
  h.write('RIFF', 0); h.writeUInt32LE(36 + data.length, 4); h.write('WAVE', 8); h.write('fmt ', 12);
  h.writeUInt32LE(16, 16); h.writeUInt16LE(1, 20); h.writeUInt16LE(1, 22); h.writeUInt32LE(48000, 24);
  h.writeUInt32LE(96000, 28); h.writeUInt16LE(2, 32); h.writeUInt16LE(16, 34); h.write('data', 36);
  h.writeUInt32LE(data.length, 40);
  return Buffer.concat([h, data]);
}

async function tap(page, line, kind) {
  const p = await S.aim(page, line, kind);
  await page.mouse.click(p.x, p.y);
}
const said = (l, text) => l.texts.some((t) => t[2] === text);
const own = (l) => l.elements.find((e) => e.kind === 'own_sound_o');

// The stored file's bytes (base64), or null.
const stored = (page) => page.evaluate(() => {
  try {
    const b = window.Module.FS.readFile('/data/sounds/snd3.wav');
    let s = '';
    for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
    return btoa(s);
  } catch (e) { return null; }
});
const synced = (page) => page.waitForFunction(() => !window.stepbeat.check.syncing());

// To the sound screen with the loop paused and drum1 selected; the built-in drum1 the tap
// played rung out.
async function toDrum1(page, live) {
  let l = await live.until((x) => x.world === 'main_r' && x.frame > 55, 'the sequencer screen');
  await tap(page, l, 'stop_play_o');
  l = await live.until((x) => x.state.on === 1, 'the loop paused');
  await tap(page, l, 'go_to_snd_room');
  l = await live.until((x) => x.camera_x === 2560, 'the sound screen');
  await tap(page, l, 'snd3_o');
  l = await live.until((x) => own(x).vars.selected === 2, 'drum1 selected');
  const at = l.frame;
  await page.waitForFunction(() => { const a = window.stepbeat.audio(); return a && a.sounds && a.state === 'running'; });
  return live.until((x) => x.frame > at + 3 * x.frame_rate, 'drum1 rung out');
}

// Samples of a tap on drum1 at the square's level through the mixer's gain.
async function heardSquare(page, live, line) {
  await page.evaluate(() => window.stepbeat.startCapture());
  await tap(page, line, 'snd3_o');
  const played = await live.until((x) => x.plays.includes('snd3'), 'drum1 played');
  await live.until((x) => x.frame > played.frame + x.frame_rate + 10, 'a second after');
  const b64 = await page.evaluate(() => window.stepbeat.stopCapture());
  const buf = Buffer.from(b64, 'base64');
  const f = new Float32Array(buf.buffer, buf.byteOffset, buf.length / 4);
  let n = 0;
  for (const v of f) if (Math.abs(Math.abs(v) - GAIN * LEVEL) < 2e-3) ++n;
  return n;
}

(async () => {
  const server = await S.serve(pageDir);
  const browser = await S.launch();
  const dir = S.tempDir('stepbeat-own-sound');
  const square = path.join(dir, 'My Square.wav'), notes = path.join(dir, 'notes.wav');
  fs.writeFileSync(square, squareWav());
  fs.writeFileSync(notes, 'not a sound at all\n');
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(server.url + 'index.html?trace');
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    let live = new S.LiveTrace(page);
    let l = await toDrum1(page, live);
    check(await heardSquare(page, live, l) < 200, 'before: drum1 is not the square');

    l = await live.poll();
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), tap(page, l, 'own_sound_o')]);
    check(chooser.element && (await chooser.element().getAttribute('accept')) === 'audio/*', 'the picker asks for audio');
    await live.until((x) => said(x, 'drum1: choose a sound file'), 'what to do');
    await chooser.setFiles(square);
    l = await live.until((x) => said(x, 'drum1 now plays your sound\nMy Square.wav'), 'the outcome told');
    await synced(page);
    check((await stored(page)) === fs.readFileSync(square).toString('base64'),
      'the file is kept in the IndexedDB directory as sounds/snd3.wav, byte for byte');
    const n = await heardSquare(page, live, l);
    check(n >= FRAMES - 100, `a tap on drum1 plays the square (${n} of its ${FRAMES} samples)`);

    l = await live.poll();
    const [c2] = await Promise.all([page.waitForEvent('filechooser'), tap(page, l, 'own_sound_o')]);
    await c2.setFiles(notes);
    await live.until((x) => said(x, 'notes.wav is not used:\nit is not a sound file stepbeat can read'),
      'a text file refused');
    check((await stored(page)) === fs.readFileSync(square).toString('base64'), 'the kept sound is unchanged');

    // After a reload, from the IndexedDB directory.
    await page.reload();
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    live = new S.LiveTrace(page);
    l = await toDrum1(page, live);
    const after = await heardSquare(page, live, l);
    check(after >= FRAMES - 100, `after a reload drum1 still plays the square (${after} samples)`);

    l = await live.poll();
    await tap(page, l, 'builtin_sound_o');
    l = await live.until((x) => said(x, 'drum1 plays its built-in sound'), 'the built-in sound back');
    await synced(page);
    check((await stored(page)) === null, 'the kept file is gone');
    await live.until((x) => x.frame > l.frame + 5, 'a few frames');
    check(await heardSquare(page, live, await live.poll()) < 200, 'drum1 plays its built-in sound');
    await page.reload();
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    live = new S.LiveTrace(page);
    l = await toDrum1(page, live);
    check(await heardSquare(page, live, l) < 200, 'and after a reload too');

    // The browser fails to keep the next file (as over its quota): the sound plays, and
    // the user is told it lasts only this visit.
    await S.abortNextWrite(page);
    l = await live.poll();
    const [c3] = await Promise.all([page.waitForEvent('filechooser'), tap(page, l, 'own_sound_o')]);
    await c3.setFiles(square);
    l = await live.until((x) => said(x, 'drum1 plays My Square.wav,\nbut only until you leave: storage failed'),
      'a sound the browser did not keep told as such');
    check((await page.evaluate(() => window.stepbeat.check.unsaved())).join() === '/data/sounds/snd3.wav',
      'the sound waits to be written back');
    const unkept = await heardSquare(page, live, l);
    check(unkept >= FRAMES - 100, `and drum1 plays the square meanwhile (${unkept} samples)`);
    await context.close();

    // Site data blocked: the sound plays for the visit, and the page says it is not kept.
    const blocked = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    await blocked.addInitScript(() => {
      const factory = Object.getPrototypeOf(window.indexedDB);
      factory.open = function () { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
    });
    const p2 = await blocked.newPage();
    await p2.goto(server.url + 'index.html?trace');
    await p2.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
    live = new S.LiveTrace(p2);
    l = await toDrum1(p2, live);
    const [c4] = await Promise.all([p2.waitForEvent('filechooser'), tap(p2, l, 'own_sound_o')]);
    await c4.setFiles(square);
    await live.until((x) => said(x, 'drum1 plays My Square.wav,\nbut only until you leave: storage is off'),
      'a sound picked with storage off told as kept for this visit only');
    await blocked.close();
  } catch (e) {
    thrown(e);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  tally('ok: own sounds in the page');
})();
