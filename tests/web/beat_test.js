#!/usr/bin/env node
// beat_test.js: a shared beat in the built page, against the desktop binary.
//
// usage: node beat_test.js PAGE_DIR STEPBEAT    (NODE_PATH must reach playwright-core)
//
//   - the page opened with #beat=CODE plays the rhythm the desktop's `--open CODE` plays,
//     and drops the code from its address once taken;
//   - UNDO on the page brings back the rhythm the page started with;
//   - the share button hands the phone's share sheet (or, without one, the clipboard)
//     the link of the rhythm on the grid, the link the desktop's share makes; without
//     the clipboard's interface it copies through a selection, and a copy nothing took
//     says so (on the button, or in the notice when the clipboard refuses it later);
//   - a damaged link says why under the grid and changes nothing.
'use strict';

const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const S = require('./support');

const [pageDir, stepbeat] = process.argv.slice(2).map((a) => path.resolve(a));
const { check, thrown, tally } = S.checks();

// The desktop's headless run of a script, its trace lines parsed.
function desktop(script, frames, extra = []) {
  const dir = S.tempDir('stepbeat-beat');
  fs.writeFileSync(path.join(dir, 'script'), script);
  const run = spawnSync(stepbeat, ['--headless', '--script', 'script', '--frames', String(frames), '--trace', 'trace',
    '--data', 'data', ...extra], { cwd: dir });
  const lines = run.status === 0 ? fs.readFileSync(path.join(dir, 'trace'), 'utf8').split('\n').filter(Boolean)
    .map((l) => JSON.parse(l)) : [];
  fs.rmSync(dir, { recursive: true, force: true });
  return { status: run.status, stderr: run.stderr.toString(), lines };
}

// The record's fields a beat carries (the rhythm), and the cells' places.
function rhythm(line) {
  const s = line.state, out = {};
  for (const k of Object.keys(s)) if (/^r\d+$|^ending$|^sndd\d$|^snddb\d$|^speedb$|^frame_rate$/.test(k)) out[k] = s[k];
  for (const e of line.elements) if (/^obj\d+$/.test(e.kind)) out[e.kind] = [e.x, e.image];
  return JSON.stringify(out);
}

async function tap(page, line, kind) {
  const p = await S.aim(page, line, kind);
  await page.mouse.click(p.x, p.y);
}

// share: true, a phone's share sheet; otherwise none, and the clipboard as `clipboard`
// says: 'takes' the text, 'refuses' it, or 'missing' (a page not served over https); the
// copy through a selection (`copy` true) works or not. What reached each is noted where
// the test sees it.
async function open(browser, server, hash, { share, clipboard = 'takes', copy = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await context.addInitScript(({ withShare, clipboard, copy }) => {
    window.__shared = [];
    if (withShare) navigator.share = (data) => { window.__shared.push(['sheet', data.url]); return Promise.resolve(); };
    else delete Navigator.prototype.share;
    if (clipboard === 'missing') delete Navigator.prototype.clipboard;
    else Object.defineProperty(navigator, 'clipboard', { value: { writeText: (t) => { window.__shared.push(['clipboard', t]);
      return clipboard === 'takes' ? Promise.resolve() : Promise.reject(new DOMException('no', 'NotAllowedError')); } } });
    document.execCommand = (what) => {
      window.__shared.push([`selection ${what}${copy ? '' : ' refused'}`, document.activeElement && document.activeElement.value]);
      return copy;
    };
  }, { withShare: !!share, clipboard, copy });
  const page = await context.newPage();
  await page.goto(server.url + 'index.html?trace' + hash);
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
  return { context, page, live: new S.LiveTrace(page) };
}

(async () => {
  const server = await S.serve(pageDir);
  const browser = await S.launch();
  try {
    // The link the desktop shares of Zafa (nudged cells, its own tempo).
    const made = desktop('52 tap zafa\n60 tap goto_training_o\n64 tap share_o\n', 66);
    const call = made.lines.flatMap((l) => l.platform).find((c) => c.startsWith('share '));
    check(!!call, `the desktop shares a link (${made.stderr.trim() || 'exit 0'})`);
    const link = call.slice('share '.length);
    const code = link.slice(link.indexOf('#beat=') + 6);

    const want = desktop('', 60, ['--open', link]);
    const { context, page, live } = await open(browser, server, '#beat=' + code, { share: true });
    const at = await live.until((l) => l.frame === 58, 'frame 58');
    check(rhythm(at) === rhythm(want.lines[58]), "the page opened with the link plays the rhythm of the desktop's --open");
    check(await page.evaluate(() => location.hash === ''), 'the address no longer holds the code');
    const undo = at.elements.find((e) => e.kind === 'undo_o');
    check(undo && undo.image === 'btn_undo', 'UNDO shows after the link was opened');
    await tap(page, at, 'undo_o');
    const fresh = desktop('', 60);
    const back = await live.until((l) => l.elements.some((e) => e.kind === 'undo_o' && !e.image), 'UNDO gone');
    check(rhythm(back).replace(/"frame_rate":\d+/, '') === rhythm(fresh.lines[58]).replace(/"frame_rate":\d+/, ''),
      'UNDO brings back the rhythm the page started with');

    // Share on the saves screen: the link of the rhythm on the grid, to the share sheet.
    let line = await live.poll();
    await tap(page, line, 'goto_training_o');
    line = await live.until((l) => l.camera_x === 3840, 'the saves screen');
    await tap(page, line, 'share_o');
    line = await live.until((l) => l.texts.some((t) => t[2] === 'Choose an app'), 'the share button says so');
    const shared = await page.evaluate(() => window.__shared);
    // The rhythm the app starts with (UNDO brought it back), shared from the desktop.
    const fresh_share = desktop('60 tap goto_training_o\n64 tap share_o\n', 66).lines.flatMap((l) => l.platform)
      .find((c) => c.startsWith('share '));
    check(shared.length === 1 && shared[0][0] === 'sheet' &&
      fresh_share && shared[0][1] === fresh_share.slice('share '.length),
      `the share sheet gets the link the desktop makes of the same rhythm (${JSON.stringify(shared)})`);
    await context.close();

    // Without a share sheet, the clipboard; without its interface, a copy through a
    // selection; the button (or, for a refusal that comes later, the notice) says what
    // became of the link.
    const cases = [
      { clipboard: 'takes', copy: false, said: 'Link copied', went: ['clipboard'] },
      { clipboard: 'missing', copy: true, said: 'Link copied', went: ['selection copy'] },
      { clipboard: 'missing', copy: false, said: 'Link not copied', went: ['selection copy refused'] },
      { clipboard: 'refuses', copy: false, said: 'Link copied', went: ['clipboard', 'selection copy refused'],
        notice: 'The link could not be copied.' },
    ];
    for (const c of cases) {
      const { context: c2, page: p2, live: l2 } = await open(browser, server, '', { share: false, ...c });
      let l = await l2.until((x) => x.world === 'main_r' && x.frame > 52, 'the sequencer screen');
      await tap(p2, l, 'goto_training_o');
      l = await l2.until((x) => x.camera_x === 3840, 'the saves screen');
      await tap(p2, l, 'share_o');
      l = await l2.until((x) => x.texts.some((t) => /^(Link copied|Link not copied|Choose an app)$/.test(t[2])), 'the share button saying');
      const said = l.texts.find((t) => /^(Link copied|Link not copied|Choose an app)$/.test(t[2]))[2];
      if (c.notice) await p2.waitForFunction(() => !document.getElementById('notice').hidden, null, { timeout: 10000 }).catch(() => {});
      const got = await p2.evaluate(() => ({ shared: window.__shared, notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent }));
      check(said === c.said && got.shared.map((x) => x[0]).join() === c.went.join() &&
        got.shared.every((x) => x[1] && x[1].includes('#beat=')) && got.notice === (c.notice || ''),
        `without a share sheet, the clipboard ${c.clipboard}${c.clipboard === 'takes' ? '' : `, a copy through a selection ${c.copy ? 'works' : 'fails'}`}: ` +
        `the button says "${said}"${got.notice ? `, the notice "${got.notice}"` : ''} (${JSON.stringify(got.shared.map((x) => x[0]))})`);
      await c2.close();
    }

    // A damaged link: a message under the grid, the rhythm the app starts with.
    {
      const bad = code.slice(0, -4) + (code.endsWith('AAAA') ? 'BBBB' : 'AAAA');
      const { context: c3, live: l3 } = await open(browser, server, '#beat=' + bad);
      const l = await l3.until((x) => x.frame === 58, 'frame 58');
      const said = l.texts.find((t) => t[2].startsWith("This link's rhythm cannot be opened: "));
      check(!!said, `a damaged link says why (${said ? said[2] : 'nothing said'})`);
      check(rhythm(l) === rhythm(fresh.lines[58]), 'and nothing changes');
      await c3.close();
    }
  } catch (e) {
    thrown(e);
  } finally {
    await browser.close();
    server.close();
  }
  tally('all beat-link checks passed');
})();
