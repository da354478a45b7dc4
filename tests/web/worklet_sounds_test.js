#!/usr/bin/env node
// worklet_sounds_test.js: the page's audio worklet (web/mixer_worklet.js with the built
// mixer module) taking its sounds one by one, as the page makes them: run under node with
// the few globals an AudioWorkletGlobalScope gives (registerProcessor, currentFrame, a
// port), driven quantum by quantum.
//   - the stream starts with the first hand-over (the rhythm's sound);
//   - a sound handed over while the stream plays sounds when played, and the voice already
//     sounding goes on unchanged through the hand-over (its samples did not move);
//   - a second hand-over of a sound already in changes nothing.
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
  WebAssembly, Float32Array, Float64Array, Set, Math, String,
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

if (failures.length) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log('all worklet sound checks passed');
