// page.js: the page around the WebAssembly app (stepbeat.js / stepbeat.wasm): the canvas
// the web backends draw on, the pointer, WebAudio, the prompt's dialog, links and the
// stored files (src/platform/web/web_library.js calls in here as Module.page).
//
//   index.html                            the app, live
//   index.html?script=TEXT&frames=N       a scripted run in virtual time, as
//                                         `stepbeat --headless --script S --frames N --trace T`:
//                                         window.stepbeatTrace is then the whole trace, or
//                                         window.stepbeatError the desktop's message (one
//                                         line); runs longer than the page's memory allows
//                                         (7500 frames, 128 MiB of trace) fail with theirs
//
// window.stepbeat is the live page's handle for tests and measurements (frames, the input
// it was given as a script, a live trace, the mixer's counters, a capture of its output).
'use strict';

(function () {
  const RATE = 48000;          // the mixer's rate: the AudioContext runs at it
  const BLOCK = 512;           // frames the ScriptProcessor pulls at once
  const WORLD_W = 1280, WORLD_H = 720;
  // The faces of Font::f0, f1, f15 and small.
  const FACES = [['sb-bold', 'DejaVuSans-Bold.ttf'], ['sb-sans', 'DejaVuSans.ttf'], ['sb-mono', 'DejaVuSansMono.ttf']];
  const FONT_FAMILY = ['sb-bold', 'sb-sans', 'sb-mono', 'sb-sans'];

  const params = new URLSearchParams(location.search);
  const scripted = params.has('script');
  const statusLine = document.getElementById('status');
  const canvas = document.getElementById('app');
  const ctx = canvas.getContext('2d', { alpha: false });

  const Module = (window.Module = { page: null, print: (s) => console.log(s), printErr: (s) => console.error(s) });

  function cString(s) {
    const n = Module.lengthBytesUTF8(s) + 1;
    const p = Module._malloc(n);
    Module.stringToUTF8(s, p, n);
    return p;
  }
  function str(p) { return Module.UTF8ToString(p); }
  function css(r, g, b, a) {
    const u = (v) => Math.round(Math.min(Math.max(v, 0), 1) * 255);
    return `rgba(${u(r)},${u(g)},${u(b)},${a === undefined ? 1 : u(a) / 255})`;
  }

  // --- a scripted run ------------------------------------------------------------------

  // The trace of a scripted run is kept as text (window.stepbeatTrace) and as the download,
  // so that it must fit a phone's tab twice over: a run whose trace grows past this fails
  // with a message. index.html?...&tracelimit=BYTES asks for less.
  const TRACE_LIMIT = 128 << 20;
  const TRACE_DEVICE = 240;  // the trace sink's device number, beside Emscripten's own
  let sink = null;           // the running script's trace, as its run writes it

  // Pieces of text as the run writes them (no copy of the bytes is kept); past the limit
  // it only counts.
  function newSink(limit) {
    return {
      limit, bytes: 0, lines: 0, over: false, pieces: [], decoder: new TextDecoder(),
      take(bytes) {
        if (this.over) return;
        if (this.bytes + bytes.length > this.limit) {
          this.over = true;
          this.pieces = [];
          return;
        }
        this.bytes += bytes.length;
        for (let i = bytes.indexOf(10); i >= 0; i = bytes.indexOf(10, i + 1)) ++this.lines;
        this.pieces.push(this.decoder.decode(bytes, { stream: true }));
      },
      text() { return this.pieces.join('') + this.decoder.decode(); },
    };
  }

  function traceLimit() {
    if (!params.has('tracelimit')) return TRACE_LIMIT;
    const v = params.get('tracelimit');
    return /^[0-9]{1,12}$/.test(v) && Number(v) >= 1 && Number(v) <= TRACE_LIMIT ? Number(v) : null;
  }

  function runScripted() {
    const t0 = performance.now();
    let status = 2, error = '', trace = null, lines = 0;
    const limit = traceLimit();
    try {
      if (limit === null) {
        error = `stepbeat: tracelimit takes a whole number of bytes, 1 to ${TRACE_LIMIT}: ${JSON.stringify(params.get('tracelimit').slice(0, 40))}`;
      } else {
        sink = newSink(limit);
        const script = cString(params.get('script'));
        const frames = params.has('frames') ? cString(params.get('frames')) : 0;
        status = Module._sb_scripted_run(script, frames);
        Module._free(script);
        if (frames) Module._free(frames);
        if (status !== 0) {
          error = str(Module._sb_scripted_messages()).replace(/\n$/, '');
        } else if (sink.over) {
          status = 1;
          error = `stepbeat: the trace grew past the ${limit} bytes the page keeps in memory after ${sink.lines} frames; ` +
            'run fewer frames here, or any number with stepbeat --headless';
        } else {
          trace = sink.text();
          lines = sink.lines;
        }
      }
    } catch (e) {
      // Out of memory, or a text longer than the browser holds: never a success with no trace.
      status = 1;
      trace = null;
      error = `stepbeat: the scripted run failed in the page: ${e && e.message ? e.message : e}`;
    }
    sink = null;
    window.stepbeatStatus = status;
    window.stepbeatSeconds = (performance.now() - t0) / 1000;
    if (status === 0) {
      window.stepbeatTrace = trace;
      statusLine.textContent = `scripted run: ${lines} frames in ${window.stepbeatSeconds.toFixed(2)} s `;
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([trace], { type: 'application/x-ndjson' }));
      a.download = 'trace.jsonl';
      a.textContent = 'trace.jsonl';
      statusLine.append(a);
    } else {
      window.stepbeatError = error;
      statusLine.textContent = error;
    }
    window.stepbeatDone = true;
  }

  // --- drawing ---------------------------------------------------------------------------

  const view = { scale: 1, ox: 0, oy: 0 };
  let images = [];
  const metrics = new Map();  // "family px" -> { ascent, skip }

  // The face's ascent and line height as the desktop's font renderer has them: scaled from
  // the face's units and rounded up to whole pixels. (The browser rounds its own metrics
  // to the nearest pixel; measured at 2048 px, one pixel per font unit, they are exact.)
  const units = new Map();
  function faceMetrics(cx, family, px) {
    const key = family + ' ' + px;
    let m = metrics.get(key);
    if (!m) {
      let u = units.get(family);
      if (!u) {
        cx.font = `2048px ${family}`;
        const t = cx.measureText('Hg');
        u = { ascent: t.fontBoundingBoxAscent / 2048, height: (t.fontBoundingBoxAscent + t.fontBoundingBoxDescent) / 2048 };
        units.set(family, u);
      }
      m = { ascent: Math.ceil(px * u.ascent - 1e-6), skip: Math.ceil(px * u.height - 1e-6) };
      metrics.set(key, m);
    }
    return m;
  }

  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(window.innerWidth * dpr)), h = Math.max(1, Math.round(window.innerHeight * dpr));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    // Letterboxed as the desktop's renderer does it: the world's rectangle in whole pixels, centred.
    view.scale = Math.min(w / WORLD_W, h / WORLD_H);
    view.ox = Math.floor((w - Math.floor(WORLD_W * view.scale)) / 2);
    view.oy = Math.floor((h - Math.floor(WORLD_H * view.scale)) / 2);
    if (Module._sb_page_view) Module._sb_page_view(view.scale, view.ox, view.oy);
  }

  const page = {
    frameBegin(r, g, b, x, y, w, h) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.fillStyle = css(r, g, b);
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.save();
      ctx.beginPath();
      ctx.rect(x, y, w, h);
      ctx.clip();
    },
    frameEnd() { ctx.restore(); },
    imagesDrop() { images = []; },
    imageUpload(id, w, h, rgba) {
      if (w <= 0 || h <= 0) { images[id] = null; return; }
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      if (rgba) c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
      images[id] = c;
    },
    imageCaption(id, text, font, px, x, y, centre, r, g, b, a) {
      const c = images[id];
      if (!c) return;
      const cx = c.getContext('2d');
      const family = FONT_FAMILY[font];
      const m = faceMetrics(cx, family, px);
      cx.font = `${px}px ${family}`;
      cx.fillStyle = css(r, g, b, a);
      const left = centre ? x - Math.floor(Math.ceil(cx.measureText(text).width) / 2) : x;
      cx.fillText(text, left, y + m.ascent);
    },
    // Pictures and rectangles land on whole pixels as the desktop's renderer puts them
    // (its rectangle's corner and size cut to whole pixels); a picture painted at that
    // size is drawn pixel for pixel.
    imageDraw(id, x, y, w, h, alpha) {
      const img = images[id];
      if (!img) return;
      ctx.globalAlpha = alpha;
      const dw = Math.max(1, Math.trunc(w)), dh = Math.max(1, Math.trunc(h));
      if (img.width === dw && img.height === dh) ctx.drawImage(img, Math.trunc(x), Math.trunc(y));
      else ctx.drawImage(img, Math.trunc(x), Math.trunc(y), dw, dh);
      ctx.globalAlpha = 1;
    },
    fillRect(x, y, w, h, r, g, b, a) {
      ctx.fillStyle = css(r, g, b, a);
      ctx.fillRect(Math.trunc(x), Math.trunc(y), Math.max(1, Math.trunc(w)), Math.max(1, Math.trunc(h)));
    },
    text(font, white, px, x, y, centre, text) {
      const family = FONT_FAMILY[font];
      const m = faceMetrics(ctx, family, px);
      ctx.font = `${px}px ${family}`;
      ctx.fillStyle = white ? '#ffffff' : '#000000';
      const bottom = view.oy + WORLD_H * view.scale;
      const lines = text.split('\n');
      for (let i = 0; i < lines.length; ++i) {
        const top = Math.trunc(y + i * m.skip);
        if (top >= bottom) break;
        if (top + m.skip <= view.oy || !lines[i]) continue;
        const left = centre ? x - Math.ceil(ctx.measureText(lines[i]).width) / 2 : x;
        ctx.fillText(lines[i], Math.trunc(left), top + m.ascent);
      }
    },
    promptOpen(id, question, answer) { dialog.open(id, question, answer); },
    linkOpen(url) { window.open(url, '_blank', 'noopener,noreferrer'); },
    // A phone's share sheet where the browser has one; the clipboard otherwise.
    linkShare(url) {
      if (navigator.share) {
        navigator.share({ title: 'stepbeat', url }).catch(() => {});
        return 1;
      }
      if (navigator.clipboard) navigator.clipboard.writeText(url).catch(() => {});
      return 0;
    },
    storageSync() { files.sync(); },
    displayWidth() { return Math.round(screen.width * (window.devicePixelRatio || 1)); },
    displayHeight() { return Math.round(screen.height * (window.devicePixelRatio || 1)); },
    powerSaving(on) { awake.want(!on); },
    // The scripted run's trace file: a device whose writes land in `sink`.
    traceSink(path) {
      const FS = Module.FS;
      try {
        const dev = FS.makedev(TRACE_DEVICE, 0);
        if (!FS.getDevice(dev)) {
          FS.registerDevice(dev, {
            open(stream) { stream.seekable = false; },
            close() {},
            read() { return 0; },
            write(stream, buffer, offset, length) {
              if (sink) sink.take(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length));
              return length;
            },
          });
        }
        FS.mkdev(path, 0o600, dev);
        return true;
      } catch (e) {
        console.error('stepbeat: cannot make the trace sink ' + path + ':', e);
        return false;
      }
    },
  };
  Module.page = page;

  // --- the prompt's dialog -----------------------------------------------------------------

  const dialog = {
    el: document.getElementById('prompt'),
    form: document.getElementById('prompt-form'),
    question: document.getElementById('prompt-question'),
    field: document.getElementById('prompt-text'),
    id: -1,
    open(id, question, answer) {
      this.id = id;
      this.question.textContent = question;
      this.field.value = answer;
      this.el.hidden = false;
      // Focused, it raises a phone's keyboard; the caret at the end, as on the desktop.
      this.field.focus();
      this.field.setSelectionRange(answer.length, answer.length);
    },
    close(ok) {
      if (this.id < 0) return;
      const id = this.id, text = this.field.value;
      this.id = -1;
      this.el.hidden = true;
      this.field.blur();
      const p = cString(text);
      Module._sb_prompt_answer(id, ok ? 1 : 0, p);
      Module._free(p);
    },
  };
  dialog.form.addEventListener('submit', (e) => { e.preventDefault(); dialog.close(true); });
  document.getElementById('prompt-cancel').addEventListener('click', () => dialog.close(false));
  dialog.field.addEventListener('keydown', (e) => { if (e.key === 'Escape') { e.preventDefault(); dialog.close(false); } });

  // --- stored files: an IndexedDB directory ---------------------------------------------------

  const files = {
    busy: false, again: false,
    load() {
      const FS = Module.FS;
      FS.mkdir('/data');
      FS.mount(Module.IDBFS, {}, '/data');
      return new Promise((resolve) => FS.syncfs(true, (err) => {
        if (err) console.error('stepbeat: the stored files could not be read:', err);
        resolve();
      }));
    },
    // Written back after every save; one write at a time, the last one always follows.
    sync() {
      if (this.busy) { this.again = true; return; }
      this.busy = true;
      Module.FS.syncfs(false, (err) => {
        if (err) console.error('stepbeat: the stored files could not be written:', err);
        this.busy = false;
        if (this.again) { this.again = false; this.sync(); }
      });
    },
  };

  // The screen stays awake while a rhythm plays, where the browser allows it.
  const awake = {
    wanted: false, lock: null,
    want(on) { this.wanted = on; this.apply(); },
    apply() {
      if (!navigator.wakeLock) return;
      if (this.wanted && !this.lock && !document.hidden) {
        navigator.wakeLock.request('screen').then((l) => { this.lock = l; l.addEventListener('release', () => { this.lock = null; }); })
          .catch(() => {});
      } else if (!this.wanted && this.lock) {
        this.lock.release().catch(() => {});
        this.lock = null;
      }
    },
  };

  // --- sound ---------------------------------------------------------------------------------

  // Where the browser has AudioWorklet (a secure context: https, or localhost), the stream
  // is rendered on the audio thread by the mixer's own module (mixer_worklet.js and
  // mixer.wasm): a stalled page never breaks what already sounds, it only posts its plays
  // late. Elsewhere, or with index.html?audio=script, a ScriptProcessor on this thread
  // pulls the app's mixer, as before.
  const WORKLET = params.get('audio') !== 'script' && window.isSecureContext && typeof AudioWorkletNode === 'function';
  const mixerModule = WORKLET && !scripted ? fetch('mixer.wasm').then((r) => {
    if (!r.ok) throw new Error(`mixer.wasm: HTTP ${r.status}`);
    return r.arrayBuffer();
  }) : null;
  if (mixerModule) mixerModule.catch(() => {});  // reported when the sound starts

  let audio = null;       // { ctx, kind: 'worklet' | 'script' | null, node, base, ahead, seen, seenAt, last, ... }
  let soundsIn = false;   // the app has its sound bank: the stream may start
  let capture = null;     // Float32Array pieces of the left channel while capturing
  let captureStart = null;  // the stream sample the capture's first piece starts on
  let captureHoles = 0;     // pieces that did not follow the one before (the worklet skipped samples)
  let captureNext = null;
  let captureEnd = null;    // resolves the worklet's end of a capture

  // Sound starts with the first tap, as browsers require (or once the sounds are in, if
  // the tap came first). The mixer's stream sample 0 is context frame `base`: the stream
  // clock is the context's clock from there.
  function startAudio() {
    if (audio) {
      if (audio.ctx.state === 'suspended' && !document.hidden) audio.ctx.resume().catch(() => {});
      return;
    }
    let ac;
    try { ac = new AudioContext({ sampleRate: RATE, latencyHint: 'interactive' }); } catch (e) {
      console.error('stepbeat: no audio at 48 kHz:', e);
      return;
    }
    audio = { ctx: ac, kind: null, node: null, base: null, ahead: 0, seen: -1, seenAt: 0, last: -Infinity,
      ready: false, report: null, waiting: [], gaps: 0, lastBlock: null, error: null };
    if (WORKLET) {
      startWorklet(ac).catch((e) => fallBack(`the audio worklet could not start (${e && e.message ? e.message : e})`));
    } else {
      startScriptProcessor(ac);
    }
    ac.resume().catch(() => {});
  }

  // The main thread mixes after all: the sounds go to the app's own mixer.
  function fallBack(why) {
    console.error(`stepbeat: ${why}; the page's main thread mixes the sound`);
    audio.error = why;
    if (audio.node) audio.node.disconnect();
    audio.node = null;
    audio.ready = false;
    if (soundsIn) Module._sb_sound_to_mixer();
    startScriptProcessor(audio.ctx);
  }

  async function startWorklet(ac) {
    const [bytes] = await Promise.all([mixerModule, ac.audioWorklet.addModule('mixer_worklet.js')]);
    const node = new AudioWorkletNode(ac, 'stepbeat-mixer', { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
    audio.kind = 'worklet';
    audio.node = node;
    node.onprocessorerror = () => console.error('stepbeat: the audio worklet stopped');
    node.port.onmessage = (e) => workletMessage(e.data);
    node.port.postMessage({ type: 'wasm', bytes }, [bytes]);
    node.connect(ac.destination);
  }

  // Every sound of the bank to the worklet, once, the buffers transferred; the app keeps none.
  function handSounds() {
    const sounds = [], buffers = [];
    const count = str(Module._sb_sound_files()).split('\n').filter(Boolean).length;
    for (let id = 0; id < count; ++id) {
      const n = Module._sb_sound_frames(id);
      if (!n) continue;
      const at = Module._sb_sound_samples(id) >> 2;
      const samples = Module.HEAPF32.slice(at, at + n);
      sounds.push([id, samples]);
      buffers.push(samples.buffer);
    }
    audio.node.port.postMessage({ type: 'sounds', sounds }, buffers);
    Module._sb_sound_release();
  }

  function workletMessage(m) {
    switch (m.type) {
      case 'ready':
        audio.ready = true;
        if (soundsIn) handSounds();
        break;
      case 'started':
        audio.base = m.base;
        // A device callback renders this many frames at once, in quanta of 128.
        audio.callback = Math.round((audio.ctx.baseLatency || 0) * RATE);
        Module._sb_audio_start_worklet(audio.callback, 128);
        break;
      case 'report': {
        audio.report = m;
        const waiting = audio.waiting;
        audio.waiting = [];
        for (const resolve of waiting) resolve(m);
        break;
      }
      case 'capture':
        if (!capture) break;
        if (captureStart === null) captureStart = m.start;
        else if (m.start !== captureNext) ++captureHoles;
        captureNext = m.start + m.samples.length;
        capture.push(m.samples);
        break;
      case 'capture-end':
        if (captureEnd) captureEnd();
        break;
      case 'error':
        fallBack(`the mixer module could not be made (${m.message})`);
        break;
      default:
        break;
    }
  }

  // The plays of the frames just run, to the worklet.
  function postPlays() {
    const n = Module._sb_audio_take_posts();
    if (!n) return;
    const at = Module._sb_audio_posted() >> 3;
    const plays = Module.HEAPF64.slice(at, at + 2 * n);
    audio.node.port.postMessage({ type: 'plays', plays }, [plays.buffer]);
  }

  function startScriptProcessor(ac) {
    const node = ac.createScriptProcessor(BLOCK, 0, 2);
    audio.kind = 'script';
    audio.node = node;
    node.onaudioprocess = (e) => {
      const n = e.outputBuffer.length;
      if (!soundsIn) return;  // silence until the mixer has its sounds
      if (audio.base === null) {
        audio.base = Math.round(e.playbackTime * RATE);
        // How far ahead of the context's clock blocks are made; the onsets lie beyond it.
        audio.ahead = Math.max(0, audio.base - Math.floor(ac.currentTime * RATE));
        Module._sb_audio_start(n, audio.ahead);
      }
      // A block that should have started playing already (this thread was held up) left
      // a hole in the sound, as did one that does not follow the block before it.
      const block = Math.round(e.playbackTime * RATE);
      if (block < Math.floor(ac.currentTime * RATE) || (audio.lastBlock !== null && block !== audio.lastBlock + n)) audio.gaps += n;
      audio.lastBlock = block;
      if (capture && captureStart === null) captureStart = Module._sb_audio_time();
      const at = Module._sb_audio_render(n) >> 2;
      const heap = Module.HEAPF32;
      const left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
      for (let i = 0; i < n; ++i) {
        left[i] = heap[at + 2 * i];
        right[i] = heap[at + 2 * i + 1];
      }
      if (capture) capture.push(Float32Array.from(left));
    };
    node.connect(ac.destination);
  }

  // The sounds are in: the stream may start (on the worklet, once it has them).
  function soundsReady() {
    Module._sb_page_sounds(WORKLET && (!audio || audio.kind !== 'script') ? 1 : 0);
    soundsIn = true;
    if (audio && audio.kind === 'worklet' && audio.ready) handSounds();
  }

  function startAudioCapture() {
    capture = [];
    captureStart = null;
    captureHoles = 0;
    captureNext = null;
    if (audio && audio.kind === 'worklet') audio.node.port.postMessage({ type: 'capture', on: true });
  }

  async function stopAudioCapture() {
    if (audio && audio.kind === 'worklet' && capture) {
      await new Promise((resolve) => {
        captureEnd = resolve;
        audio.node.port.postMessage({ type: 'capture', on: false });
      });
      captureEnd = null;
    }
    const pieces = capture || [];
    capture = null;
    return pieces;
  }

  function freshAudioStats() {
    if (!audio || audio.kind !== 'worklet') return Promise.resolve(audioStats());
    return new Promise((resolve) => {
      audio.waiting.push(() => resolve(audioStats()));
      audio.node.port.postMessage({ type: 'report' });
    });
  }

  // The counters of whatever renders the stream: the worklet's own report over the app's
  // figures where the worklet runs.
  function audioStats() {
    const s = JSON.parse(str(Module._sb_page_stats()));
    s.output = audio ? audio.kind : null;
    if (audio && audio.kind === 'worklet') {
      const r = audio.report || {};
      for (const k of ['stream', 'voices', 'late', 'dropped', 'lost', 'slack', 'gaps', 'gapEvents', 'underruns', 'quanta', 'plays', 'sounding'])
        s[k] = r[k] === undefined ? (k === 'slack' ? null : 0) : r[k];
    } else if (audio) {
      s.gaps = audio.gaps;
    }
    return s;
  }

  // --- the pointer: mouse, touch and pen as one ---------------------------------------------------

  let pointer = null;
  function devicePoint(e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * (canvas.width / r.width), (e.clientY - r.top) * (canvas.height / r.height)];
  }
  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    startAudio();
    if (!e.isPrimary || e.button !== 0 || pointer !== null) return;
    pointer = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    const [x, y] = devicePoint(e);
    Module._sb_pointer(0, x, y);
  });
  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerId !== pointer) return;
    const [x, y] = devicePoint(e);
    Module._sb_pointer(1, x, y);
  });
  canvas.addEventListener('pointerup', (e) => {
    if (e.pointerId !== pointer) return;
    pointer = null;
    Module._sb_pointer(2, 0, 0);
  });
  const cancel = (e) => {
    if (pointer === null || (e && e.pointerId !== undefined && e.pointerId !== pointer)) return;
    pointer = null;
    Module._sb_pointer(3, 0, 0);
  };
  canvas.addEventListener('pointercancel', cancel);
  canvas.addEventListener('lostpointercapture', cancel);
  window.addEventListener('blur', () => cancel());
  // No scrolling, zooming, long-press menu or double-tap zoom over the app.
  const block = (e) => { if (!dialog.el.contains(e.target)) e.preventDefault(); };
  for (const type of ['touchstart', 'touchmove', 'gesturestart', 'contextmenu', 'dblclick'])
    document.addEventListener(type, block, { passive: false });
  document.addEventListener('wheel', (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });
  window.addEventListener('keydown', (e) => {
    if (e.code === 'Space' && !e.repeat && dialog.id < 0) {
      e.preventDefault();
      startAudio();
      Module._sb_key_play_pause();
    }
  });

  // Away and back: the audio clock stands still while the page is hidden (no frame runs,
  // nothing sounds), and a finger that was down is lifted off every control.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      cancel();
      if (audio) audio.ctx.suspend().catch(() => {});
    } else {
      if (audio) audio.ctx.resume().catch(() => {});
      awake.apply();
    }
  });

  // --- the frame loop ----------------------------------------------------------------------------

  const handle = {
    ready: false,
    loadStart: performance.now(),
    firstFrame: null,   // performance.now() when the first frame was drawn
    liveTrace: [],
    frames: () => Module._sb_page_frames(),
    input: () => str(Module._sb_page_input()),
    holdAfter: (frame) => Module._sb_page_hold_after(frame),
    trace(on) { Module._sb_page_trace(on ? 1 : 0); },
    takeTrace() { const t = this.liveTrace.join(''); this.liveTrace = []; return t; },
    stats: () => audioStats(),
    // The same, the worklet's counters as of now (a promise).
    freshStats: () => freshAudioStats(),
    audio: () => (audio ? { state: audio.ctx.state, rate: audio.ctx.sampleRate, output: audio.kind, base: audio.base,
      ahead: audio.ahead, callback: audio.callback, baseLatency: audio.ctx.baseLatency, outputLatency: audio.ctx.outputLatency,
      time: audio.ctx.currentTime, sounds: soundsIn, error: audio.error } : null),
    // When the page got to each stage of its start (performance.now() ms).
    marks: () => Object.fromEntries(performance.getEntriesByType('mark').filter((m) => m.name.startsWith('stepbeat:'))
      .map((m) => [m.name.slice(9), m.startTime])),
    // The output from the next block on, and the onset of every frame's sounds meanwhile.
    startCapture() { startAudioCapture(); Module._sb_page_onsets(1); },
    // The left channel captured since startCapture(), as base64 of little-endian float32;
    // its first sample is stream sample captureStart() (a promise: the worklet's last piece
    // comes through its port).
    async stopCapture() {
      const blocks = await stopAudioCapture();
      Module._sb_page_onsets(0);
      const all = new Float32Array(blocks.reduce((n, b) => n + b.length, 0));
      let at = 0;
      for (const b of blocks) { all.set(b, at); at += b.length; }
      const bytes = new Uint8Array(all.buffer);
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    },
    captureStart: () => captureStart,
    // Pieces of the capture that did not follow the one before (samples the worklet skipped).
    captureHoles: () => captureHoles,
    // "FRAME ONSET RESYNCS" lines since the last call (see sb_page_take_onsets).
    takeOnsets: () => str(Module._sb_page_take_onsets()),
    // The services as the app's elements use them, for checks of the page's own parts.
    check: {
      prompt(question, answer) {
        const q = cString(question), a = cString(answer);
        const id = Module._sb_check_prompt(q, a);
        Module._free(q);
        Module._free(a);
        return id;
      },
      promptAnswers: () => str(Module._sb_check_prompt_answers()),
      link(url) { const p = cString(url); Module._sb_check_link(p); Module._free(p); },
      saveSlot(n, name) { const p = cString(name); const ok = Module._sb_check_save_slot(n, p); Module._free(p); return ok === 1; },
      slotName: (n) => str(Module._sb_check_slot_name(n)),
      storedFile(name) { try { return Module.FS.readFile('/data/' + name, { encoding: 'utf8' }); } catch (e) { return null; } },
      syncing: () => files.busy || files.again,
    },
  };

  // The stream clock: the context's currentTime, which moves in steps of the audio
  // thread's render chunks (up to ~20 ms), carried on between steps by the page's clock for
  // at most one chunk and never backwards.
  const CHUNK = 1024;
  function streamClock() {
    const ct = audio.ctx.currentTime * RATE, t = performance.now();
    if (ct !== audio.seen) { audio.seen = ct; audio.seenAt = t; }
    const now = Math.max(audio.last, ct + Math.min((t - audio.seenAt) * (RATE / 1000), CHUNK)) ;
    audio.last = now;
    return now - audio.base;
  }

  function frameLoop() {
    requestAnimationFrame(frameLoop);
    let now, clock;
    if (audio && audio.base !== null && audio.ctx.state === 'running') {
      now = streamClock();
      clock = 1;
    } else {
      now = performance.now() * (RATE / 1000);
      clock = 0;
    }
    const ran = Module._sb_page_tick(now, clock);
    if (ran > 0 && audio && audio.kind === 'worklet' && audio.base !== null) postPlays();
    if (ran > 0 && handle.firstFrame === null) {
      handle.firstFrame = performance.now();
      performance.mark('stepbeat:first-frame');
      statusLine.hidden = true;
    }
    if (ran > 0) {
      const t = str(Module._sb_page_take_trace());
      if (t) handle.liveTrace.push(t);
    }
    // Pictures not drawn yet are painted ahead while the frame leaves time.
    const t0 = performance.now();
    while (performance.now() - t0 < 4 && Module._sb_page_warm_up()) { /* one more */ }
  }

  async function loadSounds() {
    const decoder = new OfflineAudioContext(1, 1, RATE);
    const paths = str(Module._sb_sound_files()).split('\n').filter(Boolean);
    await Promise.all(paths.map(async (path) => {
      let buf = null;
      try {
        const res = await fetch(path.replace(/^\//, ''));
        if (res.ok) {
          const bytes = await res.arrayBuffer();
          if (page.keepSoundFile) page.keepSoundFile(path, bytes);  // export.js: for the exporter
          buf = await decoder.decodeAudioData(bytes);
        }
      } catch (e) {
        console.error('stepbeat: cannot load ' + path + ':', e);
      }
      if (!buf) return;  // the app says which built-in sound is missing
      const n = buf.length, ch = buf.numberOfChannels;
      const p = Module._malloc(n * ch * 4);
      const heap = Module.HEAPF32;
      for (let c = 0; c < ch; ++c) {
        const data = buf.getChannelData(c);
        for (let i = 0; i < n; ++i) heap[(p >> 2) + i * ch + c] = data[i];
      }
      const name = cString(path);
      Module._sb_sound_add(name, p, n, ch, buf.sampleRate);
      Module._free(name);
      Module._free(p);
    }));
  }

  async function loadFonts() {
    await Promise.all(FACES.map(async ([family, file]) => {
      const face = new FontFace(family, `url(fonts/${file})`);
      document.fonts.add(await face.load());
    }));
  }

  async function runLive() {
    window.stepbeat = handle;
    if (params.has('trace')) handle.traceOnStart = true;
    layout();
    performance.mark('stepbeat:runtime');
    const sounds = loadSounds();
    await Promise.all([loadFonts(), files.load()]);
    performance.mark('stepbeat:fonts-and-files');
    Module._sb_page_start(view.scale, view.ox, view.oy);
    // A shared beat's link: the app opens it when the sequencer first shows, and says
    // why when it cannot. The address keeps no code once it is taken, so a reload
    // starts from the saved state rather than the link again.
    if (location.hash.startsWith('#beat=')) {
      const p = cString(location.hash);
      Module._sb_page_open(p);
      Module._free(p);
      history.replaceState(null, '', location.pathname + location.search);
    }
    // With the user's own sounds the data directory keeps (web/own_sounds.js).
    Promise.all([sounds, window.stepbeatOwnSounds.loadStored()]).then(() => {
      soundsReady();
      performance.mark('stepbeat:sounds');
    });
    if (handle.traceOnStart) handle.trace(true);
    window.addEventListener('resize', layout);
    // A new devicePixelRatio (browser zoom, another screen) repaints at the new density.
    const watchDpr = () => matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
      .addEventListener('change', () => { layout(); watchDpr(); }, { once: true });
    watchDpr();
    handle.ready = true;
    requestAnimationFrame(frameLoop);
  }

  Module.onRuntimeInitialized = () => {
    if (scripted) runScripted();
    else runLive().catch((e) => { statusLine.textContent = 'stepbeat could not start: ' + e; console.error(e); });
  };
  const s = document.createElement('script');
  s.src = 'stepbeat.js';
  s.onerror = () => { statusLine.textContent = 'stepbeat.js could not be loaded'; };
  document.body.append(s);
})();
