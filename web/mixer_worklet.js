// mixer_worklet.js: the page's audio on the browser's audio thread. An AudioWorklet
// processor that runs the app's own mixer (mixer.wasm, built from platform/mixer.cpp by
// src/hosts/web/mixer_main.cpp), so that what sounds never waits for the page's main thread: a
// stalled page only delays the plays it has not posted yet.
//
// A worklet cannot fetch: the page hands everything over through the node's port,
// transferring the buffers, once each:
//   {type: 'wasm', bytes}                       the module's bytes
//   {type: 'sounds', count, sounds: [[id, Float32Array], ...]}
//                                               sounds' samples (mono, 48 kHz), each once:
//                                               the first message brings the rhythm's own and
//                                               starts the stream, the rest come as the page
//                                               makes them
//   {type: 'replace', id, samples: Float32Array}
//                                               the user's sound for `id`, at any time: a
//                                               voice of the old one plays out, plays from
//                                               then on take the new (the mixer's
//                                               replace_sound); no sound made later is put
//                                               in over it
//   {type: 'plays', plays: Float64Array [id, start, id, start, ...]}
//                                               voices, each from its stream sample
//   {type: 'capture', on}                       post the rendered left channel from the
//                                               next quantum on (for the page's checks)
//   {type: 'report'}                            post the counters now
// and the processor answers with:
//   {type: 'ready'}                             the module is made: the sounds may come
//   {type: 'started', base}                     stream sample 0 is context frame `base`
//   {type: 'report', ...}                       every REPORT_EVERY samples and when asked
//   {type: 'capture', start, samples}           a piece of the capture, from stream sample start
//   {type: 'capture-end', end}                  the capture stopped; `end` the next sample
//   {type: 'error', message}                    the module could not be made
//
// The stream starts at the first quantum with the module and the sounds in; from there,
// stream sample s is always context frame base + s. The processor counts what it could
// not render as it should: `gaps` are samples the context played that the mixer did not
// render in order (a quantum the renderer skipped: the mixer is moved on past them so the
// stream stays on the context's clock), `underruns` quanta output silent after the
// stream started. `slack` is the least room a play had, on arrival, before its start
// sample was due (below 0: it came late and started at once, as the mixer does).
'use strict';

const REPORT_EVERY = 2048;     // samples between two reports (43 ms)
const CAPTURE_PIECE = 16384;   // samples in one posted piece of the capture

class StepbeatMixer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.mixer = null;         // the module's exports
    this.heap = null;          // a view of its memory (renewed when the memory grows)
    this.sounds = false;
    this.base = null;
    this.rendered = 0;         // stream samples rendered (the mixer's time)
    this.quanta = 0;
    this.gaps = 0;
    this.gapEvents = 0;
    this.underruns = 0;
    this.plays = 0;
    this.slack = null;
    this.sinceReport = 0;
    this.capture = null;       // { piece, at, start }
    this.replacing = new Map(); // id -> samples: replacements not taken by the mixer yet
    this.filled = new Set();    // places filled, by a sound made or a replacement
    this.port.onmessage = (e) => this.message(e.data);
  }

  view() {
    const buf = this.mixer.memory.buffer;
    if (!this.heap || this.heap.buffer !== buf) this.heap = new Float32Array(buf);
    return this.heap;
  }

  message(m) {
    switch (m.type) {
      case 'wasm':
        try {
          const instance = new WebAssembly.Instance(new WebAssembly.Module(m.bytes), {});
          if (instance.exports._initialize) instance.exports._initialize();
          this.mixer = instance.exports;
          this.port.postMessage({ type: 'ready' });
        } catch (e) {
          this.port.postMessage({ type: 'error', message: String(e && e.message ? e.message : e) });
        }
        break;
      case 'sounds':
        // Voices point into the mixer's sounds: every sound's place is made at the first
        // hand-over, before the stream starts, and each place is filled once, so a sound
        // that comes in while the stream plays moves none that sounds.
        if (!this.mixer) break;
        if (this.places === undefined) {
          if (this.base !== null) break;
          this.places = m.count;
          for (let id = 0; id < m.count; ++id) {
            this.mixer.sbm_sound_buffer(0);
            this.mixer.sbm_sound_set(id);
          }
          this.replace();
        }
        for (const [id, samples] of m.sounds) {
          if (!(id >= 0 && id < this.places) || this.filled.has(id)) continue;
          const p = this.mixer.sbm_sound_buffer(samples.length);
          this.view().set(samples, p >> 2);
          this.mixer.sbm_sound_set(id);
          this.filled.add(id);
        }
        this.sounds = true;
        break;
      case 'replace':
        // Taken once the places are made; a later replacement of the same sound wins.
        this.replacing.set(m.id, m.samples);
        this.filled.add(m.id);
        this.replace();
        break;
      case 'plays': {
        if (!this.mixer || this.base === null) break;
        const t = this.rendered;
        const p = m.plays;
        for (let i = 0; i + 1 < p.length; i += 2) {
          const room = p[i + 1] - t;
          if (this.slack === null || room < this.slack) this.slack = room;
          this.mixer.sbm_play(p[i], p[i + 1]);
          ++this.plays;
        }
        break;
      }
      case 'capture':
        if (m.on) this.capture = { piece: new Float32Array(CAPTURE_PIECE), at: 0, start: null };
        else this.endCapture();
        break;
      case 'hush':
        // Silence reached is told once (process), with the stream sample it holds from.
        if (!this.mixer) break;
        this.mixer.sbm_hush(m.on ? 1 : 0);
        this.hushing = !!m.on;
        this.hushTold = false;
        break;
      case 'report':
        this.report();
        break;
      default:
        break;
    }
  }

  // The waiting replacements into the mixer, as many as it takes now (it holds a few
  // until the voices of the old sounds have played out: the rest wait for a later quantum).
  replace() {
    if (!this.mixer || this.places === undefined || !this.replacing.size) return;
    this.mixer.sbm_collect();
    for (const [id, samples] of this.replacing) {
      if (!(id >= 0 && id < this.places)) {
        this.replacing.delete(id);
        continue;
      }
      const p = this.mixer.sbm_sound_buffer(samples.length);
      this.view().set(samples, p >> 2);
      if (!this.mixer.sbm_sound_replace(id)) break;
      this.replacing.delete(id);
    }
  }

  report() {
    const s = (i) => (this.mixer ? this.mixer.sbm_stat(i) : 0);
    this.port.postMessage({ type: 'report', base: this.base, stream: this.rendered, quanta: this.quanta,
      gaps: this.gaps, gapEvents: this.gapEvents, underruns: this.underruns, plays: this.plays, slack: this.slack,
      voices: s(0), late: s(1), dropped: s(2), lost: s(3), sounding: s(4) });
    this.sinceReport = 0;
  }

  postPiece() {
    const c = this.capture;
    if (!c || c.at === 0) return;
    const samples = c.at === c.piece.length ? c.piece : c.piece.slice(0, c.at);
    this.port.postMessage({ type: 'capture', start: c.start, samples }, [samples.buffer]);
    c.start += c.at;
    c.at = 0;
    c.piece = new Float32Array(CAPTURE_PIECE);
  }

  endCapture() {
    if (!this.capture) return;
    this.postPiece();
    this.port.postMessage({ type: 'capture-end', end: this.rendered });
    this.capture = null;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    const n = left.length;
    if (!this.mixer || !this.sounds) {
      if (this.base !== null) ++this.underruns;
      return true;
    }
    if (this.base === null) {
      this.base = currentFrame;
      this.port.postMessage({ type: 'started', base: this.base });
    }
    // Samples the context went past without us: rendered into nothing, so that the
    // voices and the page's clock stay where the context is.
    let behind = currentFrame - (this.base + this.rendered);
    if (behind > 0) {
      this.gaps += behind;
      ++this.gapEvents;
      this.postPiece();
      for (; behind > 0; behind -= Math.min(behind, 4096)) this.mixer.sbm_mix(Math.min(behind, 4096));
      this.rendered = currentFrame - this.base;
      // The capture goes on after a hole, which the page sees between two pieces.
      if (this.capture) this.capture.start = this.rendered;
    }
    const at = this.mixer.sbm_mix(n) >> 2;
    if (this.replacing.size) this.replace();
    const heap = this.view();
    for (let i = 0; i < n; ++i) {
      left[i] = heap[at + 2 * i];
      right[i] = heap[at + 2 * i + 1];
    }
    const c = this.capture;
    if (c) {
      if (c.start === null) c.start = this.rendered;
      for (let i = 0; i < n; ++i) {
        c.piece[c.at++] = left[i];
        if (c.at === c.piece.length) this.postPiece();
      }
    }
    this.rendered += n;
    if (this.hushing && !this.hushTold && this.mixer.sbm_hushed()) {
      this.hushTold = true;
      this.port.postMessage({ type: 'hushed', at: this.rendered });
    }
    ++this.quanta;
    this.sinceReport += n;
    if (this.sinceReport >= REPORT_EVERY) this.report();
    return true;
  }
}

registerProcessor('stepbeat-mixer', StepbeatMixer);
