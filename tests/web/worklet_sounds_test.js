#!/usr/bin/env node
// worklet_sounds_test.js: the page's audio worklet (web/mixer_worklet.js with the built
// mixer module) taking its sounds one by one, as the page makes them: run under node with
// the few globals an AudioWorkletGlobalScope gives (registerProcessor, currentFrame, a
// port), driven quantum by quantum.
//   - the stream starts with the first hand-over (the rhythm's sound);
//   - a sound handed over while the stream plays sounds when played, and the voice already
//     sounding goes on unchanged through the hand-over (its samples did not move);
//   - a second hand-over of a sound already in changes nothing;
//   - a user's sound replacing one (own sounds): the voice of the old one plays on
//     unchanged, a play from then on sounds the new, and a hand-over of the made sound
//     afterwards does not put the old one back.
// usage: node worklet_sounds_test.js PAGE_DIR
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const pageDir = path.resolve(process.argv[2]);
const find = (re) => path.join(pageDir, fs.readdirSync(pageDir).find((f) => re.test(f)));
const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

let Processor = null;
const posted = [];
const scope = {
  currentFrame: 0,
  AudioWorkletProcessor: class { constructor() { this.port = { postMessage: (m) => posted.push(m), onmessage: null }; } },
  registerProcessor: (name, cls) => { Processor = cls; },
  WebAssembly, Float32Array, Float64Array, Set, Map, Math, String,
};
vm.runInNewContext(fs.readFileSync(find(/^mixer_worklet\.[0-9a-f]{10}\.js$/), 'utf8'), scope);
const proc = new Processor();
const send = (m) => proc.port.onmessage({ data: m });
const out = [new Float32Array(128), new Float32Array(128)];
const quantum = () => {
  proc.process([], [out]);
  scope.currentFrame += 128;
  return Array.from(out[0]);
};

send({ type: 'wasm', bytes: fs.readFileSync(find(/^mixer\.[0-9a-f]{10}\.wasm$/)) });
check(posted.some((m) => m.type === 'ready'), 'the mixer module is made');
// Two sounds: a long steady one (the rhythm's, asset 2) and a short one (asset 46).
const steady = new Float32Array(48000).fill(0.25), other = new Float32Array(4800).fill(0.5);
quantum();
check(!posted.some((m) => m.type === 'started'), 'no stream before any sound is in');
send({ type: 'sounds', count: 51, sounds: [[2, steady]] });
quantum();
const started = posted.find((m) => m.type === 'started');
check(started !== undefined, 'the first hand-over starts the stream');
const t = (n) => proc.rendered + n;  // a stream sample n samples ahead
send({ type: 'plays', plays: new Float64Array([2, t(0)]) });
const before = quantum();
send({ type: 'sounds', count: 51, sounds: [[46, other]] });
const during = quantum();
send({ type: 'plays', plays: new Float64Array([46, t(0)]) });
const both = quantum();
check(before.every((v) => Math.abs(v - before[0]) < 1e-6) && before[0] > 0 &&
  during.every((v) => Math.abs(v - before[0]) < 1e-6),
  `a voice sounding goes on unchanged while another sound is handed over (${before[0].toFixed(3)}, ${during[0].toFixed(3)})`);
check(both[0] > during[0] + 0.1, `the sound handed over while the stream plays sounds when played (${both[0].toFixed(3)})`);
send({ type: 'sounds', count: 51, sounds: [[46, new Float32Array(4800).fill(-1)]] });
send({ type: 'plays', plays: new Float64Array([46, t(0)]) });
const again = quantum();
check(again[0] > both[0] - 1e-6, `a second hand-over of a sound already in changes nothing (${again[0].toFixed(3)})`);

// Asset 3: in before the stream's first hand-over is over; replaced while its voice sounds.
const level = (q) => q[q.length - 1];
const quiet = () => { while (proc.mixer.sbm_stat(4) > 0) quantum(); };
quiet();
send({ type: 'sounds', count: 51, sounds: [[3, new Float32Array(48000).fill(0.125)]] });
send({ type: 'plays', plays: new Float64Array([3, t(0)]) });
const old = level(quantum());
send({ type: 'replace', id: 3, samples: new Float32Array(48000).fill(0.375) });
const swapped = level(quantum());
send({ type: 'plays', plays: new Float64Array([3, t(0)]) });
const added = level(quantum()) - swapped;
check(old > 0 && Math.abs(swapped - old) < 1e-6,
  `the voice of a replaced sound plays on unchanged (${old.toFixed(4)}, ${swapped.toFixed(4)})`);
check(Math.abs(added - 3 * old) < 1e-3, `a play after the replacement sounds the new samples (${added.toFixed(4)}, old ${old.toFixed(4)})`);
quiet();
send({ type: 'sounds', count: 51, sounds: [[3, new Float32Array(48000).fill(0.125)]] });
send({ type: 'plays', plays: new Float64Array([3, t(0)]) });
const kept = level(quantum());
check(Math.abs(kept - 3 * old) < 1e-3, `a made sound handed over after the user's does not replace it (${kept.toFixed(4)})`);
// A replacement that comes before the mixer module: taken with the first hand-over.
const proc2 = new Processor();
const send2 = (m) => proc2.port.onmessage({ data: m });
send2({ type: 'replace', id: 5, samples: new Float32Array(4800).fill(0.375) });
send2({ type: 'wasm', bytes: fs.readFileSync(find(/^mixer\.[0-9a-f]{10}\.wasm$/)) });
send2({ type: 'sounds', count: 51, sounds: [[5, new Float32Array(4800).fill(0.125)]] });
proc2.process([], [out]);
send2({ type: 'plays', plays: new Float64Array([5, proc2.rendered]) });
proc2.process([], [out]);
check(Math.abs(level(out[0]) - 3 * old) < 1e-3, `a replacement before the module is made is the sound once it is (${level(out[0]).toFixed(4)})`);

if (failures.length) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log('all worklet sound checks passed');
