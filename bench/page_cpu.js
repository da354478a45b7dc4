// The page's CPU while a full pattern plays, in headless Chromium with a phone's profile
// (800 x 360 landscape, devicePixelRatio 3, touch): all thirty pads tapped on, the tempo
// to level 10, then SECONDS of play measured. Printed: the CPU time of all the browser's
// processes over that span (the kernel's count, /proc, user + system: the page's script,
// the canvas's drawing and rasterising, the compositor, the audio worklet) as a share of
// one core, the page's main thread's busy share (DevTools' Performance metrics: all its
// tasks, and the script among them), and the frames the page drew, whole and in places.
// Only this browser's processes should run meanwhile: every process whose command line
// names chromium is counted. A figure, never a test.
//
// usage: node bench/page_cpu.js PAGE_DIR [SECONDS]   (default 6; NODE_PATH must reach
//   playwright-core, e.g. .cache/web-tests/node_modules)
'use strict';

const fs = require('fs');
const path = require('path');
const { serve } = require('../scripts/web_serve.js');
const { chromium } = require('playwright-core');

const dir = process.argv[2];
const seconds = Number(process.argv[3] || 6);
if (!dir) {
  console.error('usage: node bench/page_cpu.js PAGE_DIR [SECONDS]');
  process.exit(2);
}
const ticks = 100;  // the kernel's clock ticks a second (USER_HZ)

// CPU seconds of every process whose command line names chromium.
function browserCpu() {
  let t = 0;
  for (const pid of fs.readdirSync('/proc').filter((x) => /^\d+$/.test(x))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('chromium')) continue;
      const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      t += (Number(f[11]) + Number(f[12])) / ticks;
    } catch (e) { /* gone meanwhile */ }
  }
  return t;
}

(async () => {
  const server = await serve(path.resolve(dir));
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--headless=new'] });
  const context = await browser.newContext({ viewport: { width: 800, height: 360 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
  const page = await context.newPage();
  await page.goto(server.url + 'index.html');
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
  // The advertisement card closes on Escape once the sequencer shows (frame 50).
  await page.waitForFunction(() => window.stepbeat.frames() > 60);
  await page.keyboard.press('Escape');
  await page.waitForTimeout(500);
  // The world is 1280 x 720 units in 640 x 360 CSS pixels, 80 from the left.
  const tap = (wx, wy) => page.touchscreen.tap(80 + wx * 0.5, wy * 0.5);
  for (const y of [278, 390, 502]) for (let s = 0; s < 10; ++s) await tap(64 + 128 * s, y);
  for (let k = 0; k < 5; ++k) {
    await tap(1194, 70);  // tempo +
    await page.waitForTimeout(60);
  }
  await page.waitForTimeout(1000);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = { cpu: browserCpu(), m: await metrics(), f: await page.evaluate(() => window.stepbeat.between()) };
  const started = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const after = { cpu: browserCpu(), m: await metrics(), f: await page.evaluate(() => window.stepbeat.between()) };
  const wall = (Date.now() - started) / 1000;
  const share = (v) => `${(100 * v / wall).toFixed(1)} %`;
  const frames = (after.f.frames || 0) - (before.f.frames || 0), whole = (after.f.whole || 0) - (before.f.whole || 0);
  console.log(`${dir}: all the browser's processes ${share(after.cpu - before.cpu)} of a core over ${wall.toFixed(1)} s; ` +
    `the page's main thread busy ${share(after.m.TaskDuration - before.m.TaskDuration)} ` +
    `(script ${share(after.m.ScriptDuration - before.m.ScriptDuration)}); ` +
    (after.f.frames === undefined ? 'every frame drawn whole' : `frames ${frames}, ${whole} of them drawn whole`));
  await browser.close();
  await server.close();
  process.exit(0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
