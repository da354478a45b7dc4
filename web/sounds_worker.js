// sounds_worker.js: makes the app's sounds in a worker, with the desktop's own generator
// compiled for the page (soundgen.js and .wasm, from web/soundgen_main.cpp), so that the
// page's thread draws meanwhile and nothing but the small generator is downloaded.
//
//   page -> worker  { generator: 'soundgen.js', wasm: 'soundgen.wasm' }   load it
//                   { order: [asset, ...] }                              make these first, in order
//   worker -> page  { asset, name, rate, samples: Int16Array, wav: Uint8Array }
//                                                                        one sound: its steps, and the
//                                                                        desktop's file of it, byte for byte
//                   { error }                                            the generator could not load
// (Plain script: a worker that is not a module loads in every browser.)
'use strict';

let gen = null;
let queue = [];
let pending = false;

function pump() {
  if (!gen || pending || !queue.length) return;
  pending = true;
  // One sound a turn, so that a new order in between is taken at once.
  setTimeout(() => {
    pending = false;
    const asset = queue.shift();
    const at = gen._sg_render(asset);
    const n = gen._sg_length();
    const samples = new Int16Array(gen.HEAP16.buffer, at, n).slice();
    const w = gen._sg_wav(48000);
    const wav = new Uint8Array(gen.HEAPU8.buffer, w, gen._sg_wav_size()).slice();
    postMessage({ asset, name: gen.UTF8ToString(gen._sg_name(asset)), rate: 48000, samples, wav },
      [samples.buffer, wav.buffer]);
    pump();
  }, 0);
}

self.onmessage = (e) => {
  const m = e.data;
  if (m.generator && !self.Module) {
    self.Module = {
      locateFile: (p) => (p.endsWith('.wasm') ? m.wasm : p),
      onRuntimeInitialized() {
        gen = self.Module;
        pump();
      },
      onAbort: (why) => postMessage({ error: String(why) }),
      // Fetched here, so that a fetch that fails before any answer (which the generator's
      // own fetch leaves unhandled) is told to the page too.
      instantiateWasm(imports, receive) {
        fetch(m.wasm, { credentials: 'same-origin' }).then((r) => {
          if (!r.ok) throw new Error(`${m.wasm}: HTTP ${r.status}`);
          return r.arrayBuffer();
        }).then((bytes) => WebAssembly.instantiate(bytes, imports))
          .then((r) => receive(r.instance, r.module), (err) => postMessage({ error: String(err) }));
        return {};
      },
    };
    try {
      importScripts(m.generator);
    } catch (err) {
      postMessage({ error: String(err) });
    }
  }
  if (m.order) {
    // Asked first, made first; what was asked before and is not made yet follows.
    queue = m.order.concat(queue.filter((a) => !m.order.includes(a)));
    pump();
  }
};
