#!/usr/bin/env node
// page_tasks.js: the page's main-thread tasks at start-up, counted as Lighthouse's mobile
// preset counts them (a figure, never a verdict). Lighthouse loads the page at full speed
// and simulates a phone's core by taking every task RATE (4) times as long; a task is long
// past 50 ms of that, and the total blocking time sums each one's time past 50 ms. Here:
// a Chromium trace of the load on a phone's profile (Lighthouse's: 412 x 823 at
// devicePixelRatio 1.75, or the bench's: 800 x 360 at 3), from the navigation until every
// sound is in and two seconds more (the pictures painted ahead), every top-level task of
// the page's main thread over LONG ms at RATE times printed with what ran in it, and the
// blocking time.
//
// usage: node bench/page_tasks.js PAGE_DIR [lighthouse|phone] [RUNS] [RATE] [LONG]
//   (NODE_PATH must reach playwright-core; lighthouse, 3 runs, RATE 4, LONG 30 by default)
'use strict';

const path = require('path');
const { serve } = require('../scripts/web_serve.js');
const { chromium } = require('playwright-core');

const pageDir = path.resolve(process.argv[2] || 'build-web');
const PROFILE = process.argv[3] || 'lighthouse';
const RUNS = Number(process.argv[4] || 3);
const RATE = Number(process.argv[5] || 4);
const LONG = Number(process.argv[6] || 30);
const CHROMIUM = process.env.STEPBEAT_CHROMIUM || '/usr/bin/chromium';
const PROFILES = {
  lighthouse: { viewport: { width: 412, height: 823 }, isMobile: true, hasTouch: true, deviceScaleFactor: 1.75 },
  phone: { viewport: { width: 800, height: 360 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 },
};
// Lighthouse's own trace categories, less the screenshots.
const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8.execute', 'blink.user_timing',
  'loading', 'toplevel', 'v8'];
// What the listing names inside a task.
const SHOWN = /^(FunctionCall|TimerFire|FireAnimationFrame|EventDispatch|RunMicrotasks|ParseHTML|Layout|UpdateLayoutTree|Paint|MajorGC|MinorGC|EvaluateScript|v8\.wasm\.compileConsume|v8\.compile|DocumentLoader::StartLoadingResponse)$/;

async function traceOnce(url) {
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', '--headless=new'] });
  try {
    const context = await browser.newContext(PROFILES[PROFILE]);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const events = [];
    cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
    const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.start', { transferMode: 'ReportEvents', traceConfig: { includedCategories: CATEGORIES } });
    await page.goto(url);
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.marks().sounds !== undefined, null,
      { timeout: 120000, polling: 100 });
    await page.waitForTimeout(2000);
    await cdp.send('Tracing.end');
    await done;
    return events;
  } finally {
    await browser.close();
  }
}

function what(e) {
  const d = (e.args && e.args.data) || {};
  if (e.name === 'FunctionCall') return `${d.functionName || '(anonymous)'} ${path.basename(d.url || '')}:${d.lineNumber}`;
  if (e.name === 'EvaluateScript') return `EvaluateScript ${path.basename(d.url || '')}`;
  return e.name;
}

function report(events) {
  const nav = events.find((e) => e.name === 'navigationStart' && e.args && e.args.data &&
    (e.args.data.documentLoaderURL || '').startsWith('http'));
  const own = events.filter((e) => e.pid === nav.pid && e.tid === nav.tid && e.ph === 'X').sort((a, b) => a.ts - b.ts);
  const marks = events.filter((e) => e.pid === nav.pid && (e.name || '').startsWith('stepbeat:'))
    .map((e) => `${e.name.slice(9)} ${((e.ts - nav.ts) / 1000).toFixed(0)}`);
  console.log(`  marks (ms, at full speed): ${marks.join(', ')}`);
  // Top-level tasks: nested runs of the task loop are part of the one they run in.
  const tasks = [];
  let end = -Infinity;
  for (const e of own) {
    if (e.name !== 'RunTask' && e.name !== 'ThreadControllerImpl::RunTask') continue;
    if (e.ts >= end) { tasks.push(e); end = e.ts + e.dur; }
  }
  let blocking = 0, long = 0, i = 0;
  for (const t of tasks) {
    const ms = (t.dur / 1000) * RATE;
    if (ms > 50) { blocking += ms - 50; ++long; }
    if (ms < LONG) continue;
    const parts = new Map();
    while (i < own.length && own[i].ts < t.ts) ++i;
    for (let j = i; j < own.length && own[j].ts < t.ts + t.dur; ++j) {
      const e = own[j];
      if (e === t || !SHOWN.test(e.name) || (e.dur || 0) < 300) continue;
      parts.set(what(e), (parts.get(what(e)) || 0) + e.dur / 1000);
    }
    const inside = [...parts].sort((a, b) => b[1] - a[1]).slice(0, 5).map(([k, v]) => `${k} ${v.toFixed(1)}`).join('; ');
    console.log(`  at ${((t.ts - nav.ts) / 1000).toFixed(0).padStart(5)} ms: ${(t.dur / 1000).toFixed(1).padStart(5)} ms ` +
      `(${ms.toFixed(0).padStart(3)} at ${RATE}x)  ${inside}`);
  }
  console.log(`  tasks over 50 ms at ${RATE}x: ${long}; blocking time ${blocking.toFixed(0)} ms (from the navigation on)`);
  return blocking;
}

(async () => {
  const server = await serve(pageDir, {});
  const all = [];
  try {
    for (let run = 1; run <= RUNS; ++run) {
      console.log(`run ${run}, ${PROFILE} profile:`);
      all.push(report(await traceOnce(server.url)));
    }
  } finally {
    await server.close();
  }
  all.sort((a, b) => a - b);
  console.log(`blocking time at ${RATE}x, median of ${RUNS}: ${all[Math.floor(all.length / 2)].toFixed(0)} ms`);
})().catch((e) => { console.error(e); process.exit(1); });
