#!/usr/bin/env node
// export_test.js: the saves screen's export in the built page, against the desktop binary.
//
// usage: node export_test.js PAGE_DIR STEPBEAT    (NODE_PATH must reach playwright-core)
//
//   - without a share sheet for files, a tap on export_o downloads a WAV and a MIDI file
//     equal byte for byte to the desktop's headless export of the same rhythm (the files
//     its trace lists), and the button says so;
//   - where the browser can share files, the same two files go to the share sheet, and
//     nothing is downloaded; a sheet the user closes downloads nothing either, one the
//     browser refuses leaves the two files to the downloads.
'use strict';

const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const S = require('./support');

const [pageDir, stepbeat] = process.argv.slice(2).map((a) => path.resolve(a));
const { check, thrown, tally } = S.checks();

// The desktop's headless export of Zafa from the saves screen: the two files' bytes.
function desktopExport() {
  const dir = S.tempDir('stepbeat-export');
  fs.writeFileSync(path.join(dir, 'script'), '52 tap zafa\n60 tap goto_training_o\n64 tap export_o\n');
  const run = spawnSync(stepbeat, ['--headless', '--script', 'script', '--frames', '68', '--trace', 'trace',
    '--data', 'data'], { cwd: dir });
  const calls = run.status === 0 ? fs.readFileSync(path.join(dir, 'trace'), 'utf8').split('\n').filter(Boolean)
    .flatMap((l) => JSON.parse(l).platform).filter((c) => c.startsWith('export ')) : [];
  const out = {
    calls,
    wav: fs.readFileSync(path.join(dir, 'data/exports/stepbeat beat 1.wav')),
    mid: fs.readFileSync(path.join(dir, 'data/exports/stepbeat beat 1.mid')),
  };
  fs.rmSync(dir, { recursive: true, force: true });
  return out;
}

async function tap(page, line, kind) {
  const p = await S.aim(page, line, kind);
  await page.mouse.click(p.x, p.y);
}

// share: null, no share sheet for files; otherwise how the sheet ends: 'taken', 'closed'
// by the user, or 'refused' by the browser.
async function exportZafa(browser, server, share) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, acceptDownloads: true });
  await context.addInitScript((ends) => {
    window.__sheet = [];
    window.__saved = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () { if (this.download) window.__saved.push(this.download); return click.call(this); };
    if (ends) {
      navigator.canShare = (data) => !!(data && data.files && data.files.length);
      navigator.share = (data) => {
        window.__sheet.push(data.files.map((f) => f.name));
        if (ends === 'taken') return Promise.resolve();
        return Promise.reject(new DOMException(ends, ends === 'closed' ? 'AbortError' : 'NotAllowedError'));
      };
    } else {
      delete Navigator.prototype.canShare;
    }
  }, share);
  const page = await context.newPage();
  const downloads = [];
  page.on('download', (d) => downloads.push(d));
  await page.goto(server.url + 'index.html?trace');
  await page.waitForFunction(() => window.stepbeat && window.stepbeat.ready);
  // The exporter reads the sound files as fetched: they are in once the sounds are.
  await page.waitForFunction(() => performance.getEntriesByName('stepbeat:sounds').length > 0);
  const live = new S.LiveTrace(page);
  let line = await live.until((l) => l.world === 'main_r' && l.frame > 52, 'the sequencer screen');
  await tap(page, line, 'zafa');
  line = await live.until((l) => l.state.ending === 1210, 'Zafa loaded');
  await tap(page, line, 'goto_training_o');
  line = await live.until((l) => l.camera_x === 3840, 'the saves screen');
  await tap(page, line, 'export_o');
  // The button says it over the file's name.
  const word = share ? 'Shared' : 'Downloaded';
  await live.until((l) => l.texts.some((t) => t[2] === word) && l.texts.some((t) => t[2] === 'stepbeat beat 1.wav'),
    `the button says ${word} over the file's name`);
  const bytes = await page.evaluate(async () => {
    const files = window.stepbeatExports[window.stepbeatExports.length - 1];
    return Promise.all(files.map(async (f) => Array.from(new Uint8Array(await f.arrayBuffer()))));
  });
  // After the sheet's answer has been handled (a task after its promise settled).
  const { sheet, saved } = await page.evaluate(() => new Promise((r) => setTimeout(() => r({ sheet: window.__sheet, saved: window.__saved }))));
  const files = [];
  if (!share) {
    for (const d of downloads) files.push([d.suggestedFilename(), fs.readFileSync(await d.path())]);
  }
  await context.close();
  return { bytes: bytes.map((b) => Buffer.from(b)), sheet, saved, files };
}

(async () => {
  const server = await S.serve(pageDir);
  const browser = await S.launch();
  try {
    const want = desktopExport();
    check(want.calls.length === 1, `the desktop's trace lists its export (${want.calls})`);
    {
      const got = await exportZafa(browser, server, null);
      const names = got.files.map((f) => f[0]).sort();
      check(JSON.stringify(names) === JSON.stringify(['stepbeat beat 1.mid', 'stepbeat beat 1.wav']),
        `two downloads: ${names}`);
      const wav = got.files.find((f) => f[0].endsWith('.wav')), mid = got.files.find((f) => f[0].endsWith('.mid'));
      check(wav && wav[1].equals(want.wav), `the downloaded WAV is the desktop's byte for byte (${wav && wav[1].length} / ${want.wav.length} bytes)`);
      check(mid && mid[1].equals(want.mid), 'the downloaded MIDI file is the desktop\'s byte for byte');
    }
    {
      const got = await exportZafa(browser, server, 'taken');
      check(got.sheet.length === 1 && got.sheet[0].join() === 'stepbeat beat 1.wav,stepbeat beat 1.mid',
        `the share sheet gets the two files (${JSON.stringify(got.sheet)})`);
      check(got.bytes.length === 2 && got.bytes[0].equals(want.wav) && got.bytes[1].equals(want.mid),
        "the shared files are the desktop's byte for byte");
      check(got.saved.length === 0, `nothing is downloaded beside the sheet (${JSON.stringify(got.saved)})`);
    }
    // The user closes the sheet: nothing is downloaded; the browser refuses it: both are.
    for (const [ends, saved] of [['closed', ''], ['refused', 'stepbeat beat 1.wav,stepbeat beat 1.mid']]) {
      const got = await exportZafa(browser, server, ends);
      check(got.sheet.length === 1 && got.saved.join() === saved,
        `a share sheet ${ends}: ${saved ? 'the two files are downloaded instead' : 'nothing is downloaded'} (${JSON.stringify(got.saved)})`);
    }
  } catch (e) {
    thrown(e);
  } finally {
    await browser.close();
    server.close();
  }
  tally('all passed');
})();
