#!/usr/bin/env node
// saves_test.js: the page's saved rhythms in IndexedDB, in headless Chromium, where a
// browser can lose them.
//
// usage: node saves_test.js PAGE_DIR    (NODE_PATH must reach playwright-core)
//
//   - two tabs: each save is written back alone, so a tab that was opened before another
//     tab's save neither removes that save nor puts its own older copy over it; back in
//     the older tab, its slots show the other tab's saves;
//   - a write-back that the browser aborts (as it aborts one over the storage quota) is
//     said on the slot's card (NOT SAVED), kept and written with the next one, and later
//     saves are still written back;
//   - with IndexedDB unavailable (site data blocked) a save says it is not kept instead of
//     seeming to work until the next reload;
//   - persistent storage is asked for once, after the first file is kept (never at start);
//   - what earlier builds stored (Emscripten's IDBFS writing back the whole directory, a
//     slot file and an own sound's folder) still loads.
'use strict';

const path = require('path');
const S = require('./support');

const [pageDir] = process.argv.slice(2).map((a) => path.resolve(a));
const { check, failures, tally } = S.checks();

const WAIT = { timeout: 20000 };

async function open(context, server, query = '') {
  const page = await context.newPage();
  page.on('pageerror', (e) => failures.push(`page error: ${e}`));
  await page.goto(server.url + 'index.html' + query);
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready, null, WAIT);
  return page;
}

// Saves into slot n and waits until the page has written it back (or given up on it).
async function save(page, n, name) {
  const ok = await page.evaluate(([k, v]) => window.stepbeat.check.saveSlot(k, v), [n, name]);
  const settled = await page.waitForFunction(() => !window.stepbeat.check.syncing(), null, WAIT).then(() => true, () => false);
  return ok && settled;
}

const names = (page) => page.evaluate(() => [1, 2, 3, 4, 5, 6].map((n) => window.stepbeat.check.slotName(n)));

// The picture of slot n's card in a trace line: slot_empty or slot_full.
const card = (line, n) => (line.elements.find((e) => e.kind === `save${n}_o`) || {}).image;

async function twoTabs(browser, server) {
  const context = await browser.newContext();
  const first = await open(context, server);
  check(await save(first, 3, 'old three'), 'a first tab saves slot 3');
  await first.close();
  // Both tabs start with slot 3 as it was.
  const a = await open(context, server, '?trace'), b = await open(context, server);
  check(await save(b, 3, 'new three'), 'tab B saves over slot 3');
  check(await save(b, 4, 'four from B'), 'tab B saves slot 4');
  // The user comes back to tab A: its slots show what B saved, not the empty slot 4 that
  // a save would go over unawares.
  const live = new S.LiveTrace(a);
  await S.setHidden(a, true, false);
  const seen = await live.until((l) => l.state.save4 === 'four from B', "tab A's slot 4 named as B saved it", 30000)
    .catch(() => live.lines[live.lines.length - 1]);
  check(seen && seen.state.save3 === 'new three' && seen.state.save4 === 'four from B' &&
    card(seen, 4) === 'slot_full',
    `back in tab A, its slots show B's saves (slot 3 ${JSON.stringify(seen && seen.state.save3)}, ` +
    `slot 4 ${JSON.stringify(seen && seen.state.save4)}, its card ${seen && card(seen, 4)})`);
  check(await save(a, 5, 'five from A'), 'tab A, opened before them, saves slot 5');
  const c = await open(context, server);
  const got = await names(c);
  check(got[2] === 'new three' && got[3] === 'four from B' && got[4] === 'five from A',
    `a new tab has every tab's saves: slots 3, 4, 5 ${JSON.stringify(got.slice(2, 5))}`);
  await context.close();
}

async function abortedWriteBack(browser, server) {
  const context = await browser.newContext();
  const page = await open(context, server, '?trace');
  const live = new S.LiveTrace(page);
  const seq = await live.until((l) => l.world === 'main_r' && l.elements.some((e) => e.kind === 'goto_training_o'), 'the sequencer');
  const to = await S.aim(page, seq, 'goto_training_o');
  await page.mouse.click(to.x, to.y);
  await live.until((l) => l.elements.some((e) => e.kind === 'save3_o') && l.camera_x > 0, 'the saves screen');
  // The next write transaction is aborted by the browser, as one over the quota is.
  await S.abortNextWrite(page);
  const settled = await save(page, 3, 'through an abort');
  check(settled, 'an aborted write-back ends (the page is not left waiting on it for good)');
  const said = await live.until((l) => l.texts.some((t) => t[2] === 'NOT SAVED'), 'NOT SAVED on the card').catch(() => null);
  const why = said && said.texts.find((t) => /^storage (full|failed)$/.test(t[2]));
  check(said && why, `slot 3's card says NOT SAVED and why (${why ? JSON.stringify(why[2]) : 'nothing'})`);
  check((await page.evaluate(() => window.stepbeat.check.unsaved())).join() === '/data/save3.ini', 'the file waits to be written back');
  check(await save(page, 4, 'after the abort'), 'a later save is written back');
  await page.reload();
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready, null, WAIT);
  const got = await names(page);
  check(got[2] === 'through an abort' && got[3] === 'after the abort',
    `after a reload both saves are there: slots 3, 4 ${JSON.stringify(got.slice(2, 4))}`);
  await context.close();
}

async function noStorage(browser, server) {
  const context = await browser.newContext();
  // Site data blocked: opening IndexedDB fails.
  await context.addInitScript(() => {
    const factory = Object.getPrototypeOf(window.indexedDB);
    factory.open = function () { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
  });
  const page = await open(context, server);
  const ok = await page.evaluate(() => window.stepbeat.check.saveSlot(3, 'nowhere to keep'));
  check(!ok, 'without IndexedDB a save fails, as one that cannot be kept');
  const why = await page.evaluate(() => window.stepbeat.check.lastFailure());
  check(/storage/.test(why || ''), `and says why in short (${JSON.stringify(why)})`);
  await context.close();
}

// The site's storage is asked to be kept for good (a browser may evict it, or ask the
// user) once the first file is kept, not at start, and once.
async function persistAsked(browser, server) {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    window.__persist = [];
    const proto = Object.getPrototypeOf(navigator.storage);
    proto.persisted = function () { window.__persist.push('persisted'); return Promise.resolve(false); };
    proto.persist = function () { window.__persist.push('persist'); return Promise.resolve(true); };
  });
  const page = await open(context, server);
  const atStart = await page.evaluate(() => window.__persist.join());
  check(await save(page, 3, 'keep me'), 'a save is written back');
  check(await save(page, 4, 'and me'), 'a second save is written back');
  const asked = await page.waitForFunction(() => window.__persist.includes('persist') && window.__persist.join(), null, WAIT)
    .then((h) => h.jsonValue(), () => null);
  const after = await page.evaluate(() => window.__persist.join());
  check(atStart === '' && asked && after === 'persisted,persist',
    `persistent storage is asked for once, after the first save, not at start (at start: ${JSON.stringify(atStart)}, then ${JSON.stringify(after)})`);
  await context.close();
}

async function earlierRecords(browser, server) {
  const context = await browser.newContext();
  const page = await open(context, server);
  const text = '[SAVE]\n106 = from an earlier build\n1 = 1\n';
  const err = await page.evaluate((t) => new Promise((resolve) => {
    const FS = window.Module.FS;
    FS.writeFile('/data/save6.ini', t);
    FS.mkdirTree('/data/sounds');
    FS.writeFile('/data/sounds/snd9.txt', 'kept');
    FS.syncfs(false, (e) => resolve(e ? String(e) : null));
  }), text);
  check(err === null, `IDBFS writes the directory back as earlier builds did (${err})`);
  await page.reload();
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready, null, WAIT);
  const got = await page.evaluate(() => ({ name: window.stepbeat.check.slotName(6), text: window.stepbeat.check.storedFile('save6.ini'),
    sound: window.stepbeat.check.storedFile('sounds/snd9.txt') }));
  check(got.name === 'from an earlier build' && got.text === text && got.sound === 'kept',
    `what IDBFS stored loads: slot 6 ${JSON.stringify(got.name)}, its folder's file ${JSON.stringify(got.sound)}`);
  await context.close();
}

(async () => {
  const server = await S.serve(pageDir);
  const browser = await S.launch();
  try {
    for (const t of [twoTabs, abortedWriteBack, noStorage, persistAsked, earlierRecords]) {
      try {
        await t(browser, server);
      } catch (e) {
        check(false, `${t.name}: ${e.message}`);
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  tally('all passed');
})();
