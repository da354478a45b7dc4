#!/usr/bin/env node
// measure.js: the browser build's figures for the README, in headless Chromium.
//
// usage: node measure.js PAGE_DIR SOURCE_DIR [SECONDS]   (NODE_PATH must reach playwright-core)
//
//   - size: every file the page loads (wasm, JavaScript, fonts, the sound generator, icons),
//     uncompressed and gzipped (bench/page_phone.js has the bytes as served);
//   - start: from navigation to the first frame on the canvas, over five cold loads;
//   - onsets: at tempo levels 1, 5 and 10 the mixer's output is captured in the page for
//     SECONDS (30) while track 1 sounds on every step (its sound replaced by a measuring
//     click, as bench/onsets.sh does on the desktop), from the audio worklet, and at level
//     10 from the ScriptProcessor fallback too; bench/onsets.py finds every onset and
//     compares each interval with the ideal step of 8 frames; with them, what depends on
//     the machine keeping up in real time: voices the mixer started late, resyncs of the
//     frame timeline, the least room an onset had before the mixer reached it, and the
//     lead between a frame and its sounds (the latency, and the browser's output latency);
//   - stalls: all 30 pads at level 10 while the main thread is held 200 ms every 2 s, for
//     SECONDS, on the worklet and on the fallback: the samples the stream left unrendered
//     (gaps), voices late, the least room, resyncs, and stalls the capture was silent in.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const S = require('./support');

const [pageDir, srcDir] = process.argv.slice(2, 4).map((a) => path.resolve(a));
const seconds = Number(process.argv[4] || 30);
const tmp = S.tempDir('stepbeat-measure');

async function sizes(browser, server) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const loaded = new Map();
  page.on('response', async (r) => {
    if (!r.ok()) return;
    const body = await r.body().catch(() => null);
    if (body) loaded.set(new URL(r.url()).pathname.slice(1), body);
  });
  await page.goto(server.url + 'index.html');
  // Every file in: the sounds come last.
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.firstFrame !== null &&
    window.stepbeat.marks().sounds !== undefined);
  await context.close();
  const groups = {};
  for (const [file, body] of loaded) {
    const kind = /soundgen|sounds_worker/.test(file) ? 'sound generator' : file.endsWith('.wasm') ? 'wasm'
      : file.endsWith('.js') ? 'JavaScript' : file.endsWith('.html') ? 'HTML' : file.startsWith('fonts/') ? 'fonts'
      : file.endsWith('.png') ? 'icons' : 'manifest';
    const g = groups[kind] || (groups[kind] = { files: 0, bytes: 0, gzip: 0 });
    g.files += 1;
    g.bytes += body.length;
    g.gzip += zlib.gzipSync(body, { level: 9 }).length;
  }
  const total = Object.values(groups).reduce((t, g) => ({ files: t.files + g.files, bytes: t.bytes + g.bytes, gzip: t.gzip + g.gzip }),
    { files: 0, bytes: 0, gzip: 0 });
  return { groups, total };
}

async function startTimes(browser, server, n = 5) {
  const runs = [];
  for (let i = 0; i < n; ++i) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(server.url + 'index.html');
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.firstFrame !== null &&
      window.stepbeat.marks().sounds !== undefined);
    runs.push(await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      return { firstFrame: window.stepbeat.firstFrame, domContentLoaded: nav.domContentLoadedEventEnd, ...window.stepbeat.marks() };
    }));
    await context.close();
  }
  const median = (k) => runs.map((r) => r[k]).sort((a, b) => a - b)[Math.floor(runs.length / 2)];
  const ff = runs.map((r) => r.firstFrame).sort((a, b) => a - b);
  return { runs, median: median('firstFrame'), min: ff[0], max: ff[ff.length - 1],
    stages: { runtime: median('runtime'), fontsAndFiles: median('fonts-and-files'), sounds: median('sounds') } };
}

const PADS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50];

async function onsets(browser, server, level, output = 'worklet', pads = PADS.slice(0, 10), stalls = null) {
  const click = path.join(tmp, 'click.wav');
  if (!fs.existsSync(click)) spawnSync('python3', [path.join(srcDir, 'bench', 'onsets.py'), '--write-click', click]);
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  // The page makes its sounds itself: the click is handed to it as a file of its own.
  await context.addInitScript((b64) => { window.stepbeatSoundFiles = { 'snd3.wav': b64 }; }, fs.readFileSync(click).toString('base64'));
  const page = await context.newPage();
  await page.goto(server.url + 'index.html?trace' + (output === 'script' ? '&audio=script' : ''));
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
  const live = new S.LiveTrace(page);
  const line = await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'obj1'), 'the sequencer screen');
  const tap = async (kind) => { const p = await S.aim(page, line, kind); await page.mouse.click(p.x, p.y); };
  for (const i of pads) await tap(`obj${i}`);
  const fps = 5 * (level + 1);
  for (let l = 5; l !== level; l += level > 5 ? 1 : -1) await tap(level > 5 ? 'spd_plus' : 'spd_minus');
  await live.until((l) => l.frame_rate === fps && pads.every((i) => l.state[`r${i}`] === 1),
    `track 1 on every step at ${fps} fps`);
  await page.evaluate(() => window.stepbeat.trace(false));
  // The display's own rate, for the record.
  const hz = await page.evaluate(() => new Promise((resolve) => {
    const t = [];
    const f = (now) => { t.push(now); if (t.length < 61) requestAnimationFrame(f); else resolve(60000 / (t[60] - t[0])); };
    requestAnimationFrame(f);
  }));
  await page.waitForFunction(() => window.stepbeat.audio() && window.stepbeat.audio().base !== null);
  const from = await page.evaluate(() => { window.stepbeat.startCapture(); return window.stepbeat.frames(); });
  if (stalls) {
    await page.evaluate(([every, ms]) => {
      window.stalls = [];
      window.stallTimer = setInterval(() => {
        const a = window.stepbeat.audio(), t0 = performance.now(), s0 = a.time * 48000 - a.base;
        while (performance.now() - t0 < ms) { /* the main thread held */ }
        window.stalls.push({ from: s0, ms: performance.now() - t0 });
      }, every);
    }, [stalls.every, stalls.ms]);
  }
  // SECONDS of frames at the tempo's rate, counted by the page.
  await page.waitForFunction(([f, n]) => window.stepbeat.frames() >= f + n, [from, Math.round(seconds * fps)], { timeout: 0 });
  const held = stalls ? await page.evaluate(() => { clearInterval(window.stallTimer); return window.stalls; }) : [];
  const raw = Buffer.from(await page.evaluate(() => window.stepbeat.stopCapture()), 'base64');
  const start = await page.evaluate(() => window.stepbeat.captureStart());
  const stats = await page.evaluate(() => window.stepbeat.freshStats());
  const audio = await page.evaluate(() => window.stepbeat.audio());
  await context.close();
  const file = path.join(tmp, `level${level}-${output}${stalls ? '-stalls' : ''}.raw`);
  fs.writeFileSync(file, raw);
  const samples = new Float32Array(raw.buffer, raw.byteOffset, raw.length / 4);
  // Stalls during which the capture is silent (what a listener hears on the worklet; on the
  // fallback the capture is the mixer's stream, not what the context played).
  const silentStalls = held.filter((x) => {
    const a = Math.max(0, Math.round(x.from - start)), b = Math.min(samples.length, a + Math.round(x.ms * 48));
    let m = 0;
    for (let i = a; i < b; ++i) m = Math.max(m, Math.abs(samples[i]));
    return m <= 0.01;
  }).length;
  if (stalls) return { level, fps, hz, output, stalls: held.length, silentStalls, stats, audio };
  const r = spawnSync('python3', [path.join(srcDir, 'bench', 'onsets.py'), file, '--fps', String(fps), '--channels', '1', '--from', '0.2']);
  return { level, fps, hz, output, within: r.status === 0, report: JSON.parse(r.stdout.toString()), stats, audio };
}

(async () => {
  const server = await S.serve(pageDir);
  const browser = await S.launch();
  const out = {};
  try {
    out.size = await sizes(browser, server);
    out.start = await startTimes(browser, server);
    out.onsets = [];
    for (const level of [1, 5, 10]) out.onsets.push(await onsets(browser, server, level));
    out.onsets.push(await onsets(browser, server, 10, 'script'));
    out.stalls = [];
    for (const output of ['worklet', 'script'])
      out.stalls.push(await onsets(browser, server, 10, output, PADS, { every: 2000, ms: 200 }));
    out.browser = browser.version();
  } finally {
    await browser.close();
    server.close();
  }
  const kb = (b) => `${(b / 1024).toFixed(0)} KB`;
  console.log(`Chromium ${out.browser}`);
  for (const [kind, g] of Object.entries(out.size.groups))
    console.log(`size: ${kind.padEnd(10)} ${String(g.files).padStart(2)} files ${kb(g.bytes).padStart(8)}, gzipped ${kb(g.gzip).padStart(8)}`);
  console.log(`size: total      ${String(out.size.total.files).padStart(2)} files ${kb(out.size.total.bytes).padStart(8)}, gzipped ${kb(out.size.total.gzip).padStart(8)}`);
  console.log(`start: navigation to the first frame ${out.start.median.toFixed(0)} ms median of ${out.start.runs.length} ` +
    `(${out.start.min.toFixed(0)}..${out.start.max.toFixed(0)} ms); medians: wasm running ${out.start.stages.runtime.toFixed(0)} ms, ` +
    `fonts and stored files ${out.start.stages.fontsAndFiles.toFixed(0)} ms, sounds decoded ${out.start.stages.sounds.toFixed(0)} ms`);
  for (const o of out.onsets) {
    const r = o.report;
    console.log(`onsets: level ${String(o.level).padStart(2)} on the ${o.output.padEnd(7)} (${o.fps} fps on a ${o.hz.toFixed(1)} Hz display): ` +
      `${r.intervals} intervals over ${r.seconds_covered} s, ` +
      `ideal ${r.ideal_interval}, ${r.min_interval}..${r.max_interval} samples, largest deviation ${r.max_abs_deviation}, ` +
      `gaps ${r.gaps}; late ${o.stats.late}, resyncs ${o.stats.resyncs}, least room ${o.stats.slack} samples; ` +
      `lead ${o.stats.latency} samples (${(o.stats.latency / 48).toFixed(1)} ms), output latency ` +
      `${(1000 * (o.audio.outputLatency || 0)).toFixed(1)} ms, device callback ${(1000 * (o.audio.baseLatency || 0)).toFixed(1)} ms` +
      (o.within ? '' : '  NOT WITHIN 1 SAMPLE'));
  }
  for (const o of out.stalls) {
    const s = o.stats;
    console.log(`stalls: ${o.stalls} of 200 ms every 2 s on the ${o.output.padEnd(7)}, 30 pads at ${o.fps} fps: ` +
      `${s.gaps} samples unrendered, ${s.underruns === undefined ? '-' : s.underruns} silent quanta, ` +
      `${s.dropped} voices cut, ${s.late} of ${s.voices} voices late, least room ${s.slack} samples, ` +
      `${s.resyncs} resyncs, ${o.silentStalls} stalls silent in the capture`);
  }
  fs.writeFileSync(path.join(tmp, 'figures.json'), JSON.stringify(out, null, 1));
  console.log(`figures: ${path.join(tmp, 'figures.json')}`);
  process.exit(out.onsets.every((o) => o.within) ? 0 : 1);
})();
