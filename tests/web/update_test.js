#!/usr/bin/env node
// update_test.js: the page as an installed, offline app meets a new build and a bad network.
//
// usage: node update_test.js PAGE_DIR RAW_DIR    (NODE_PATH must reach playwright-core;
//        RAW_DIR: the build's files before web/stage.py named them, for a second build)
//
//   - an update: build A is served and kept by its worker; then build B (A with one file
//     changed, staged by web/stage.py as the build does) at the same address. A tab of A
//     still open when B's worker takes over keeps every file of its own version, even with
//     the browser's HTTP cache emptied (a phone's is small) and the server holding only
//     B's files; the next load is B; a save made under A loads under B; A's cache goes once
//     no page of A is open; B loads and plays offline;
//   - a host that sends B's worker with A's index.html: B's worker is refused, and the
//     page plays on offline;
//   - a first visit whose app, a font or the sound generator is cut (halfway, or before its
//     answer) says so (on the
//     splash instead of "loading..." for ever; the generator in the notice, since the app
//     runs silent), and the worker keeps no half file.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { spawnSync } = require('child_process');
const S = require('./support');

const [pageDir, rawDir] = process.argv.slice(2).map((a) => path.resolve(a));
const work = S.tempDir('stepbeat-update-test');

const { check, failures, thrown } = S.checks();

// Build B: A's files with the audio worklet's script changed (it is loaded late, at the
// first tap), staged as the build stages them.
function stageB() {
  const raw = path.join(work, 'raw');
  fs.cpSync(rawDir, raw, { recursive: true });
  fs.appendFileSync(path.join(raw, 'mixer_worklet.js'), '\n// build B\n');
  const out = path.join(work, 'B');
  const py = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
  const r = spawnSync(py, [path.join(__dirname, '..', '..', 'web', 'stage.py'), raw, out]);
  if (r.status !== 0) throw new Error(`stage.py: ${r.stderr}`);
  return out;
}

const PHONE = { viewport: { width: 800, height: 360 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const files = (page) => page.evaluate(() => window.stepbeatFiles);
const ready = (page) => page.waitForFunction(() => window.stepbeat && window.stepbeat.ready, null, { timeout: 60000 });
const cacheNames = (page) => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('stepbeat-')));
// A tab of the site, its page ready (and, with `controlled`, the service worker in charge of it).
async function openTab(context, server, controlled) {
  const tab = await context.newPage();
  tab.on('pageerror', (e) => failures.push(`page error: ${e}`));
  await tab.goto(server.url);
  await ready(tab);
  if (controlled) await tab.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  return tab;
}
// Space starts the sound (and plays); resolves to the page's sound once it has one.
async function startSound(page) {
  await page.keyboard.press('Space');
  await page.waitForFunction(() => { const a = window.stepbeat.audio(); return a && (a.output || a.error); }, null, { timeout: 30000 });
  return page.evaluate(() => window.stepbeat.audio());
}

async function updateTests(browser) {
  const B = stageB();
  // The server's folder is a link, turned from A to B as a host's upload would.
  const site = path.join(work, 'site');
  fs.symlinkSync(pageDir, site);
  const server = await S.serve(site);
  const context = await browser.newContext(PHONE);
  try {
    const tabA = await openTab(context, server, true);
    const filesA = await files(tabA);
    const [cacheA] = await cacheNames(tabA);
    await tabA.evaluate(() => { window.workerA = navigator.serviceWorker.controller; });

    fs.unlinkSync(site);
    fs.symlinkSync(B, site);
    const filesB = JSON.parse(fs.readFileSync(path.join(B, 'index.html'), 'utf8').match(/stepbeatFiles = (\{.*?\});/)[1]);
    check(filesA['mixer_worklet.js'] !== filesB['mixer_worklet.js'] && filesA['page.js'] === filesB['page.js'],
      `build B differs from A in the worklet's script alone (${filesA['mixer_worklet.js']} -> ${filesB['mixer_worklet.js']})`);

    // A second tab comes from A's cache at once; meanwhile the browser finds B's worker,
    // which takes over when its files are in.
    const tab2 = await openTab(context, server, false);
    check((await files(tab2))['mixer_worklet.js'] === filesA['mixer_worklet.js'], 'the visit that finds B still runs A, from its cache');
    await tabA.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await tabA.waitForFunction(() => navigator.serviceWorker.controller !== window.workerA &&
      navigator.serviceWorker.controller.state === 'activated', null, { timeout: 30000, polling: 100 })
      .catch(async (e) => {
        throw new Error(`B's worker did not take over: ${JSON.stringify(await tabA.evaluate(async () => Promise.all(
          (await caches.keys()).map(async (k) => [k, (await (await caches.open(k)).keys()).length]))))} (${e.message.split('\n')[0]})`);
      });

    // The HTTP cache emptied (a phone's keeps little for long): the tab of A asks for A's
    // worklet script at its first tap, which the server no longer has.
    const cdp = await context.newCDPSession(tabA);
    await cdp.send('Network.clearBrowserCache');
    const sound = await startSound(tabA);
    check(sound.output === 'worklet' && !sound.error,
      `a tab of A under B's worker still gets A's files: its sound starts in the worklet (${sound.output}${sound.error ? ': ' + sound.error : ''})`);

    // A save made under A, then B: the next load is B, and the save is there.
    check(await tabA.evaluate(() => window.stepbeat.check.saveSlot(4, 'made under A')), 'slot 4 saved under A');
    await tabA.waitForFunction(() => !window.stepbeat.check.syncing());
    await tab2.reload();
    await ready(tab2);
    check((await files(tab2))['mixer_worklet.js'] === filesB['mixer_worklet.js'], 'a reload after B took over loads B');
    const name = await tab2.evaluate(() => window.stepbeat.check.slotName(4));
    check(name === 'made under A', `a save made under A loads under B (${JSON.stringify(name)})`);
    check((await cacheNames(tab2)).includes(cacheA), 'A\'s cache stays while a tab of A is open');

    // A's cache goes once no page of A is open (the next page of B's to start clears it).
    await tabA.close();
    await tab2.reload();
    await ready(tab2);
    await tab2.waitForFunction(async () => (await caches.keys()).filter((k) => k.startsWith('stepbeat-')).length === 1,
      null, { timeout: 30000, polling: 100 }).catch(() => {});
    const left = await cacheNames(tab2);
    check(left.length === 1 && left[0] !== cacheA, `with no page of A open, A's cache is removed (${left.join(' ')})`);

    // B offline, after the update: it loads, its own worklet plays.
    await context.setOffline(true);
    await tab2.reload();
    await ready(tab2);
    const offline = await startSound(tab2);
    check((await files(tab2))['mixer_worklet.js'] === filesB['mixer_worklet.js'] && offline.output === 'worklet' && !offline.error,
      `offline after the update, B loads and its sound starts in the worklet (${offline.output}${offline.error ? ': ' + offline.error : ''})`);
  } finally {
    await context.close();
    await server.close();
  }
}

// A host that sends the new worker with the old page (a cache in front of it that kept
// index.html): the new worker must not keep A's page as its own, whose files it does not
// hold. It is refused; A stays, and plays offline once the host holds B's files alone.
async function mixedTests(browser) {
  const B = stageB();
  const mixed = path.join(work, 'mixed');
  fs.cpSync(B, mixed, { recursive: true });
  for (const f of ['index.html', 'index.html.br', 'index.html.gz']) fs.copyFileSync(path.join(pageDir, f), path.join(mixed, f));
  const site = path.join(work, 'site-mixed');
  fs.symlinkSync(pageDir, site);
  const server = await S.serve(site);
  const context = await browser.newContext(PHONE);
  try {
    const page = await openTab(context, server, true);
    const filesA = await files(page);
    // The update's outcome, as the registration tells it.
    await page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      r.addEventListener('updatefound', () => {
        const w = r.installing;
        w.addEventListener('statechange', () => {
          if (w.state === 'redundant') window.updateOutcome = 'refused';
          if (w.state === 'activated') window.updateOutcome = 'taken over';
        });
      });
    });
    fs.unlinkSync(site);
    fs.symlinkSync(mixed, site);
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update())).catch(() => {});
    await page.waitForFunction(() => window.updateOutcome, null, { timeout: 30000 });
    const outcome = await page.evaluate(() => window.updateOutcome);
    // The host sends B alone now; the page is reloaded, then offline.
    fs.unlinkSync(site);
    fs.symlinkSync(B, site);
    await page.reload();
    await ready(page);
    await (await context.newCDPSession(page)).send('Network.clearBrowserCache');
    await context.setOffline(true);
    await page.reload();
    await ready(page);
    const sound = await startSound(page);
    const now = await files(page);
    check(outcome === 'refused' && sound.output === 'worklet' && !sound.error,
      `a new worker sent with the old page is refused, and the page plays on offline (${outcome}; ` +
      `${now['mixer_worklet.js'] === filesA['mixer_worklet.js'] ? 'A' : 'B'}, ${sound.output}${sound.error ? ': ' + sound.error : ''})`);
  } finally {
    await context.close();
    await server.close();
  }
}

// In front of the page's server: cuts one file's answer halfway, or before it starts, as a
// lost connection does.
async function cuttingProxy(inner, cut, half) {
  const proxy = http.createServer((req, res) => {
    if (!half && cut.test(req.url)) return req.socket.destroy();
    const up = http.request(new URL(req.url, inner.url), { method: req.method, headers: req.headers }, (r) => {
      res.writeHead(r.statusCode, r.headers);
      if (!cut.test(req.url)) return r.pipe(res);
      const half = Math.floor(Number(r.headers['content-length'] || 2) / 2);
      let sent = 0;
      r.on('data', (d) => {
        if (sent >= half) return;
        res.write(d.subarray(0, half - sent));
        sent += d.length;
        if (sent >= half) res.socket.destroy();
      });
    });
    up.on('error', () => res.destroy());
    req.pipe(up);
  });
  await new Promise((done) => proxy.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${proxy.address().port}/`, close: () => { proxy.closeAllConnections?.(); proxy.close(); } };
}

// A first visit on a connection lost halfway through one file: what the page says.
const CUTS = [
  // [what, the file cut, halfway (else before its answer), where the page says it]
  ['app', /\/stepbeat\.[0-9a-f]{10}\.wasm$/, true, 'status'],
  ['app', /\/stepbeat\.[0-9a-f]{10}\.wasm$/, false, 'status'],
  ['font', /\/DejaVuSans\.[0-9a-f]{10}\.woff2$/, true, 'status'],
  ['sound generator', /\/soundgen\.[0-9a-f]{10}\.wasm$/, true, 'notice'],
  ['sound generator', /\/soundgen\.[0-9a-f]{10}\.wasm$/, false, 'notice'],
];

async function cutTests(browser) {
  for (const [what, cut, half, where] of CUTS) {
    const inner = await S.serve(pageDir);
    const proxy = await cuttingProxy(inner, cut, half);
    const context = await browser.newContext(PHONE);
    try {
      const page = await context.newPage();
      await page.goto(proxy.url);
      // The page's own word: a line on the splash other than "loading...", or the notice.
      await page.waitForFunction((w) => (w === 'status' ? !/^loading/.test(document.getElementById('status').textContent)
        : !document.getElementById('notice').hidden), where, { timeout: 60000 }).catch(() => {});
      const line = await page.evaluate((w) => (w === 'status' || !document.getElementById(w).hidden
        ? document.getElementById(w).textContent : ''), where);
      check(/could not/.test(line) && /connection/.test(line),
        `a first visit whose ${what} is cut ${half ? 'halfway' : 'before it comes'} says so (${where}: ${JSON.stringify(line)})`);
      // The worker fetched every file itself; a half one fails its install whole.
      const kept = await page.evaluate(async (re) => {
        const out = [];
        for (const k of await caches.keys()) for (const r of await (await caches.open(k)).keys()) out.push(new URL(r.url).pathname);
        return out.filter((p) => new RegExp(re).test(p));
      }, cut.source);
      check(kept.length === 0, `the worker keeps no half copy of its ${what} (${kept.join(' ')})`);
    } finally {
      await context.close();
      proxy.close();
      await inner.close();
    }
  }
}

(async () => {
  const browser = await S.launch();
  try {
    // STEPBEAT_UPDATE_TESTS=update (or mixed, cut) runs that part alone.
    const only = (process.env.STEPBEAT_UPDATE_TESTS || 'update,mixed,cut').split(',');
    if (only.includes('update')) await updateTests(browser);
    if (only.includes('mixed')) await mixedTests(browser);
    if (only.includes('cut')) await cutTests(browser);
  } catch (e) {
    thrown(e);
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  if (failures.length) {
    for (const f of [...new Set(failures)].slice(0, 5)) console.log(`  failed: ${f.slice(0, 300)}`);
    console.log(`${failures.length} failed`);
    process.exit(1);
  }
  console.log('all update checks passed');
})();
