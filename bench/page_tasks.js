#!/usr/bin/env node
// page_tasks.js: the page's main-thread tasks at start-up as a phone's slower CPU has them
// (a figure, never a verdict): the phone's profile of page_phone.js, the CPU slowed RATE
// times (CDP Emulation.setCPUThrottlingRate, as DevTools does), a Chromium trace from the
// load until every sound is in; every task over LONG ms is printed with what ran in it
// (script functions, timers, animation frames, compiles), and the total blocking time over
// the start: the sum of each task's time past 50 ms, as Lighthouse counts it.
//
// usage: node bench/page_tasks.js PAGE_DIR [RUNS] [RATE] [LONG]
//   (NODE_PATH must reach playwright-core; RUNS 3, RATE 4, LONG 30 by default)
'use strict';

const path = require('path');
const { serve } = require('../scripts/web_serve.js');
const { chromium } = require('playwright-core');

const pageDir = path.resolve(process.argv[2] || 'build-web');
const RUNS = Number(process.argv[3] || 3);
const RATE = Number(process.argv[4] || 4);
const LONG = Number(process.argv[5] || 30);
const CHROMIUM = process.env.STEPBEAT_CHROMIUM || '/usr/bin/chromium';
const PHONE = { viewport: { width: 800, height: 360 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8.execute', 'blink.user_timing',
  'loading', 'toplevel'];

async function traceOnce(url) {
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', '--headless=new'] });
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: RATE });
  const events = [];
  cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { transferMode: 'ReportEvents', traceConfig: { includedCategories: CATEGORIES } });
  await page.goto(url);
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.marks().sounds !== undefined, null,
    { timeout: 300000, polling: 100 });
  // A second for what runs after the last sound (the pictures painted ahead).
  await page.waitForTimeout(1500);
  const marks = await page.evaluate(() => window.stepbeat.marks());
  await cdp.send('Tracing.end');
  await done;
  await browser.close();
  return { events, marks };
}

// The renderer's main thread: where the page's own marks were made.
function mainThread(events) {
  const mark = events.find((e) => e.name && e.name.startsWith('stepbeat:') && e.ph === 'R' || (e.cat || '').includes('user_timing') && e.name.startsWith('stepbeat:'));
  if (mark) return { pid: mark.pid, tid: mark.tid };
  const t = events.find((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain');
  return { pid: t.pid, tid: t.tid };
}

function describe(task, inside) {
  const parts = new Map();
  for (const e of inside) {
    if (!e.dur || e.dur < 1000) continue;
    let what = null;
    const d = e.args && e.args.data;
    if (e.name === 'FunctionCall' && d) what = `FunctionCall ${d.functionName || '(anonymous)'} ${path.basename(d.url || '')}:${d.lineNumber}`;
    else if (e.name === 'TimerFire' || e.name === 'FireAnimationFrame' || e.name === 'EventDispatch') what = `${e.name} ${d && d.type ? d.type : ''}`;
    else if (e.name === 'EvaluateScript' && d) what = `EvaluateScript ${path.basename(d.url || '')}`;
    else if (/compile|Compile|Wasm|wasm|ParseHTML|Layout|UpdateLayoutTree|Paint|GC|Decode|Font|RunMicrotasks|v8\.run|V8\./.test(e.name)) what = e.name;
    if (!what) continue;
    parts.set(what, (parts.get(what) || 0) + e.dur / 1000);
  }
  return [...parts].sort((a, b) => b[1] - a[1]).slice(0, 6).map(([k, v]) => `${k} ${v.toFixed(1)}`).join('; ');
}

(async () => {
  const server = await serve(pageDir, {});
  const totals = [];
  try {
    for (let run = 0; run < RUNS; ++run) {
      const { events, marks } = await traceOnce(server.url);
      const { pid, tid } = mainThread(events);
      const own = events.filter((e) => e.pid === pid && e.tid === tid && e.ph === 'X');
      const tasks = own.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask').sort((a, b) => a.ts - b.ts);
      const nav = events.find((e) => e.name === 'navigationStart' && e.pid === pid) || tasks[0];
      const t0 = nav.ts;
      let tbt = 0, n = 0;
      console.log(`run ${run + 1}: CPU ${RATE}x slower; marks (ms): ${Object.entries(marks).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(', ')}`);
      for (const t of tasks) {
        const ms = t.dur / 1000;
        if (ms > 50) { tbt += ms - 50; ++n; }
        if (ms < LONG) continue;
        const inside = own.filter((e) => e.ts >= t.ts && e.ts + (e.dur || 0) <= t.ts + t.dur && e !== t);
        console.log(`  ${((t.ts - t0) / 1000).toFixed(0).padStart(6)} ms  ${ms.toFixed(1).padStart(6)} ms  ${describe(t, inside)}`);
      }
      console.log(`  tasks over 50 ms: ${n}, blocking time ${tbt.toFixed(0)} ms`);
      totals.push(tbt);
    }
  } finally {
    await server.close();
  }
  totals.sort((a, b) => a - b);
  console.log(`blocking time over the start, median of ${RUNS}: ${totals[Math.floor(totals.length / 2)].toFixed(0)} ms`);
})().catch((e) => { console.error(e); process.exit(1); });
