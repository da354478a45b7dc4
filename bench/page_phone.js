#!/usr/bin/env node
// page_phone.js: the page as a phone meets it, in headless Chromium (a figure, never a
// verdict): a phone's profile (touch, devicePixelRatio 3, 800 x 360 landscape), the page
// served as scripts/web.sh serves it (precompressed, cache headers), and
//   - bytes: every byte the server sent (bodies, as compressed on the wire) on a first
//     visit, until every sound is in and the service worker has kept the page, and on a
//     second visit in the same browser;
//   - first frame and sounds on emulated networks (CDP Network.emulateNetworkConditions,
//     as DevTools throttles): the first paint (the page's own splash), the app's first
//     frame on its canvas, the rhythm's three sounds in, every sound in; RUNS cold loads
//     each, the median;
//   - Lighthouse 11 (the last with the PWA category) on the mobile preset: performance,
//     accessibility, best practices, installable.
//
// usage: node bench/page_phone.js PAGE_DIR DEPS_DIR [RUNS]
//   (scripts/web.sh bench; NODE_PATH must reach playwright-core; Lighthouse is installed
//   into DEPS_DIR/lighthouse from npm on the first run)
'use strict';

const fs = require('fs');
const path = require('path');
const { spawn, spawnSync } = require('child_process');
const { serve } = require('../scripts/web_serve.js');
const { chromium } = require('playwright-core');

const [pageDir, depsDir] = process.argv.slice(2, 4).map((a) => path.resolve(a));
const RUNS = Number(process.argv[4] || 5);
const CHROMIUM = process.env.STEPBEAT_CHROMIUM || '/usr/bin/chromium';
const PHONE = { viewport: { width: 800, height: 360 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
// The networks of the figures: bits per second down and up, and the round trip added.
const NETWORKS = {
  '4G': { latency: 170, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 },
  '3G': { latency: 300, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 },
};
const LIGHTHOUSE = '11.7.1';

function launch() {
  return chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', '--headless=new'] });
}

// Every sound in, and the page kept by its worker.
const settled = () => window.stepbeat && window.stepbeat.marks().sounds !== undefined &&
  navigator.serviceWorker.controller !== null;

async function bytes(server, counter) {
  const browser = await launch();
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  counter.reset();
  await page.goto(server.url);
  await page.waitForFunction(settled, null, { timeout: 120000 });
  // The worker's own fetches of what the page has not loaded (the large icon) settle too.
  await page.evaluate(() => navigator.serviceWorker.ready);
  const first = counter.take();
  await page.close();
  const again = await context.newPage();
  await again.goto(server.url);
  await again.waitForFunction(() => window.stepbeat && window.stepbeat.marks().sounds !== undefined, null, { timeout: 120000 });
  const second = counter.take();
  await browser.close();
  return { first, second };
}

async function network(server, name, runs) {
  const all = [];
  for (let i = 0; i < runs; ++i) {
    const browser = await launch();
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, ...NETWORKS[name] });
    await page.goto(server.url);
    await page.waitForFunction(() => window.stepbeat && window.stepbeat.marks().sounds !== undefined, null,
      { timeout: 300000, polling: 50 });
    all.push(await page.evaluate(() => {
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      const m = window.stepbeat.marks();
      return { splash: paint ? paint.startTime : null, frame: m['first-frame'], rhythm: m['rhythm-sounds'], sounds: m.sounds };
    }));
    await browser.close();
  }
  const median = (k) => all.map((r) => r[k]).sort((a, b) => a - b)[Math.floor(all.length / 2)];
  return { runs: all, splash: median('splash'), frame: median('frame'), rhythm: median('rhythm'), sounds: median('sounds') };
}

async function lighthouse(url) {
  const dir = path.join(depsDir, 'lighthouse');
  const cli = path.join(dir, 'node_modules', 'lighthouse', 'cli', 'index.js');
  if (!fs.existsSync(cli)) {
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, 'package.json'),
      JSON.stringify({ name: 'stepbeat-bench-lighthouse', private: true, dependencies: { lighthouse: LIGHTHOUSE } }));
    const r = spawnSync('npm', ['install', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: dir, stdio: 'inherit' });
    if (r.status !== 0) return { error: 'npm could not install lighthouse ' + LIGHTHOUSE };
  }
  const out = path.join(dir, 'report.json');
  fs.rmSync(out, { force: true });
  // Not spawnSync: the server that answers Lighthouse's browser runs in this process.
  const status = await new Promise((resolve) => spawn(process.execPath, [cli, url, '--quiet', '--form-factor=mobile',
    '--only-categories=performance,accessibility,best-practices,pwa', '--output=json', `--output-path=${out}`,
    '--chrome-flags=--headless=new --no-sandbox'], { env: { ...process.env, CHROME_PATH: CHROMIUM }, stdio: 'inherit' })
    .on('exit', resolve));
  if (status !== 0 || !fs.existsSync(out)) return { error: `lighthouse exited ${status}` };
  const rep = JSON.parse(fs.readFileSync(out, 'utf8'));
  const score = (c) => (rep.categories[c] ? Math.round(rep.categories[c].score * 100) : null);
  const failing = (c) => (rep.categories[c] ? rep.categories[c].auditRefs.map((a) => rep.audits[a.id])
    .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' && a.scoreDisplayMode !== 'manual')
    .map((a) => a.id) : []);
  const audit = (id) => rep.audits[id] || {};
  return {
    version: rep.lighthouseVersion,
    performance: score('performance'), accessibility: score('accessibility'), bestPractices: score('best-practices'),
    pwa: score('pwa'), installable: audit('installable-manifest').score === 1,
    metrics: Object.fromEntries(['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
      'cumulative-layout-shift', 'speed-index'].map((id) => [id, audit(id).displayValue])),
    below: { performance: failing('performance'), accessibility: failing('accessibility'),
      bestPractices: failing('best-practices'), pwa: failing('pwa') },
  };
}

(async () => {
  // What the server sent, by response: body bytes as sent (compressed where it was), and
  // the status line and headers.
  let sent = [];
  const counter = {
    reset() { sent = []; },
    take() {
      const s = sent;
      sent = [];
      return { requests: s.length, notModified: s.filter((r) => r.status === 304).length,
        body: s.reduce((n, r) => n + r.bytes, 0), headers: s.reduce((n, r) => n + r.head, 0),
        files: s.map((r) => `${r.status} ${r.path} ${r.bytes}`) };
    },
  };
  const server = await serve(pageDir, { onRequest: (req, info) => {
    const head = Object.entries(info.headers).reduce((n, [k, v]) => n + k.length + String(v).length + 4, 17);
    sent.push({ path: new URL(req.url, 'http://x').pathname, status: info.status, bytes: info.bytes, head });
  } });
  const out = {};
  try {
    out.bytes = await bytes(server, counter);
    for (const name of Object.keys(NETWORKS)) out[name] = await network(server, name, RUNS);
    out.lighthouse = await lighthouse(server.url);
  } finally {
    await server.close();
  }
  const kb = (n) => (n / 1000).toFixed(1) + ' KB';
  const b = out.bytes;
  console.log(`first visit: ${kb(b.first.body + b.first.headers)} sent (${kb(b.first.body)} of bodies) in ${b.first.requests} responses`);
  for (const f of b.first.files) console.log('    ' + f);
  console.log(`second visit: ${kb(b.second.body + b.second.headers)} sent in ${b.second.requests} responses ` +
    `(${b.second.notModified} not modified)`);
  for (const f of b.second.files) console.log('    ' + f);
  for (const name of Object.keys(NETWORKS)) {
    const n = out[name], ms = (v) => (v === null || v === undefined ? '-' : v.toFixed(0) + ' ms');
    console.log(`${name} (${NETWORKS[name].downloadThroughput * 8 / 1e6} Mbit/s, ${NETWORKS[name].latency} ms), median of ${RUNS}: ` +
      `splash ${ms(n.splash)}, the app's first frame ${ms(n.frame)}, the rhythm's sounds ${ms(n.rhythm)}, every sound ${ms(n.sounds)}`);
  }
  const l = out.lighthouse;
  if (l.error) console.log(`lighthouse: ${l.error}`);
  else {
    console.log(`lighthouse ${l.version} mobile: performance ${l.performance}, accessibility ${l.accessibility}, ` +
      `best practices ${l.bestPractices}, PWA ${l.pwa}, installable ${l.installable ? 'yes' : 'no'}`);
    console.log(`    ${JSON.stringify(l.metrics)}`);
    console.log(`    below full marks: ${JSON.stringify(l.below)}`);
  }
  fs.writeFileSync(path.join(depsDir, 'page_phone.json'), JSON.stringify(out, null, 1));
})().catch((e) => { console.error(e); process.exit(1); });
