// page.js: the page around the WebAssembly app (stepbeat.js / stepbeat.wasm): the canvas
// the web backends draw on, the pointer, WebAudio, the sounds (made by the desktop's
// generator in a worker, sounds_worker.js), the prompt's dialog, links, the stored files
// (src/platform/web/web_library.js calls in here as Module.page), and a phone's habits:
// full screen, the screen kept awake while the rhythm plays, a card that asks to turn
// the phone in portrait, the service worker that keeps the page for offline visits, and
// a live region that tells a screen reader what plays.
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
  // The faces of Font::f0, f1, f15 and small, cut to the app's characters; any other
  // character is drawn in the system's sans.
  const FACES = [['sb-bold', 'DejaVuSans-Bold.woff2'], ['sb-sans', 'DejaVuSans.woff2'], ['sb-mono', 'DejaVuSansMono.woff2']];
  const FONT_FAMILY = ['sb-bold', 'sb-sans', 'sb-mono', 'sb-sans'];
  const FALLBACK = ', "DejaVu Sans", sans-serif';
  // The page's files are named after their content (web/stage.py); index.html gives the map.
  const file = (name) => (window.stepbeatFiles && window.stepbeatFiles[name]) || name;

  const params = new URLSearchParams(location.search);
  const scripted = params.has('script');
  const statusLine = document.getElementById('status');
  const splash = document.getElementById('splash');
  const canvas = document.getElementById('app');
  // Desynchronized: where the browser can, what is drawn reaches the screen without waiting
  // for the page's compositing, and a page that draws at every refresh (the playhead between
  // frames) gets its touches as soon as an idle one does (bench/page_touch.js).
  const ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });

  const Module = (window.Module = { page: null, print: (s) => console.log(s), printErr: (s) => console.error(s),
    locateFile: (p) => file(p) });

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
  const banding = new Map();  // id -> the canvas of a picture whose bands are coming
  const bandedIds = new Set();  // the pictures that came in bands (for the page's checks)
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
    imagesDrop() { images = []; banding.clear(); bandedIds.clear(); },
    // Whether a picture is in, whole, to be drawn (one still coming in bands is not).
    imageReady(id) { return !!images[id]; },
    imageUpload(id, w, h, rgba) {
      if (w <= 0 || h <= 0) { images[id] = null; return; }
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      if (rgba) c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
      images[id] = c;
    },
    // A large picture comes a band of rows at a time (sbw_image_band), each put where the
    // whole picture's rows go; it is drawn only once its last band is in.
    imageBand(id, w, h, row0, rows, rgba) {
      let c = banding.get(id);
      if (!c || row0 === 0) {
        c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        banding.set(id, c);
      }
      if (rgba && rows > 0) c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), w, rows), 0, row0);
      if (row0 >= h) {
        images[id] = c;
        banding.delete(id);
        bandedIds.add(id);
      }
    },
    imageCaption(id, text, font, px, x, y, centre, r, g, b, a) {
      const c = images[id];
      if (!c) return;
      const cx = c.getContext('2d');
      const family = FONT_FAMILY[font];
      const m = faceMetrics(cx, family, px);
      cx.font = `${px}px ${family}${FALLBACK}`;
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
      ctx.font = `${px}px ${family}${FALLBACK}`;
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
    // A phone's share sheet where the browser has one; the clipboard otherwise: 1 the
    // sheet, 0 copied, 2 nothing could take it. A page without the clipboard's interface
    // (one not served over https) copies the old way, in the tap's own user act; a copy the
    // browser refuses later says so over the banner.
    linkShare(url) {
      if (navigator.share) {
        navigator.share({ title: 'stepbeat', url }).catch(() => {});
        return 1;
      }
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(url).catch(() => {
          if (!copyTheOldWay(url) && window.stepbeatNotice) window.stepbeatNotice.show(NOT_COPIED);
        });
        return 0;
      }
      return copyTheOldWay(url) ? 0 : 2;
    },
    storageSync(path) { files.sync(path); },
    storageKept() { return files.kept(); },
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
    // A sound the user has replaced (own sounds): the app's mixer here has it; the worklet,
    // when it is the output, is given it too (a voice of the old one plays out there).
    soundReplaced(asset, samples) {
      if (!audio || audio.kind !== 'worklet' || !audio.node) return;
      const copy = samples.slice();
      audio.node.port.postMessage({ type: 'replace', id: asset, samples: copy }, [copy.buffer]);
    },
  };
  Module.page = page;
  // Refreshes between the app's frames redraw what moved (between_frames.js).
  const between = window.stepbeatBetweenFrames(page, ctx);

  // A text copied through a selection, where the clipboard's interface is missing or
  // refused; true when the browser copied it.
  const NOT_COPIED = 'The link could not be copied.';
  function copyTheOldWay(text) {
    const field = document.createElement('textarea');
    field.value = text;
    field.readOnly = true;
    // Selectable under the page's user-select: none; 16 px, so that iOS does not zoom to it.
    field.style.cssText = 'position:fixed;left:0;top:0;opacity:0;pointer-events:none;font-size:16px;' +
      'user-select:text;-webkit-user-select:text';
    document.body.append(field);
    field.select();
    field.setSelectionRange(0, text.length);  // iOS selects only this way
    let copied = false;
    try { copied = document.execCommand('copy'); } catch (e) { /* none */ }
    field.remove();
    return copied;
  }

  // --- the prompt's dialog -----------------------------------------------------------------

  // Below this height (CSS px) the dialog's form takes two lines instead of three, where
  // it has the width for the field beside the buttons.
  const SHORT_PROMPT = { height: 260, width: 480 };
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
      this.fit();
      // Focused, it raises a phone's keyboard; the caret at the end, as on the desktop.
      this.field.focus();
      this.field.setSelectionRange(answer.length, answer.length);
    },
    // The dialog stands in what the user sees of the page. A phone's keyboard shrinks the
    // visual viewport, or the layout viewport with it where the browser resizes the page:
    // either way the question, the field and both buttons stay above the keyboard, on one
    // line fewer where the height left is short.
    fit() {
      if (this.el.hidden) return;
      const v = window.visualViewport;
      const seen = v ? { left: v.offsetLeft, top: v.offsetTop, width: v.width, height: v.height }
        : { left: 0, top: 0, width: innerWidth, height: innerHeight };
      for (const k of ['left', 'top', 'width', 'height']) this.el.style.setProperty(`--seen-${k}`, `${seen[k]}px`);
      this.el.classList.toggle('short', seen.height < SHORT_PROMPT.height && seen.width >= SHORT_PROMPT.width);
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
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', () => dialog.fit());
    window.visualViewport.addEventListener('scroll', () => dialog.fit());
  }
  window.addEventListener('resize', () => dialog.fit());
  dialog.form.addEventListener('submit', (e) => { e.preventDefault(); dialog.close(true); });
  document.getElementById('prompt-cancel').addEventListener('click', () => dialog.close(false));
  dialog.field.addEventListener('keydown', (e) => { if (e.key === 'Escape') { e.preventDefault(); dialog.close(false); } });

  // --- stored files: an IndexedDB directory ---------------------------------------------------

  // web/stored_files.js: each stored file written back to IndexedDB alone.
  const files = window.stepbeatStoredFiles(Module, '/data');


  // The screen stays awake while the rhythm plays and the app asks for it (its display
  // service's power saving off), where the browser allows it. The browser lets the lock go
  // when the page is hidden; it is asked for again when the page comes back.
  const awake = {
    app: false, playing: false, lock: null, asking: false,
    want(on) { this.app = on; this.apply(); },
    play(on) { if (on !== this.playing) { this.playing = on; this.apply(); } },
    apply() {
      if (!navigator.wakeLock) return;
      const wanted = this.app && this.playing && !document.hidden;
      if (wanted && !this.lock && !this.asking) {
        this.asking = true;
        navigator.wakeLock.request('screen').then((l) => {
          this.asking = false;
          this.lock = l;
          l.addEventListener('release', () => { if (this.lock === l) this.lock = null; });
          this.apply();  // the rhythm may have stopped meanwhile
        }, () => { this.asking = false; });
      } else if (!wanted && this.lock) {
        const l = this.lock;
        this.lock = null;
        l.release().catch(() => {});
      }
    },
  };

  // What a screen reader is told (the live region #said): what plays, the tempo, and
  // what has loaded, each when it changes.
  const said = {
    el: document.getElementById('said'), last: null, at: -Infinity,
    say(text) { this.el.textContent = text; },
    update(now) {
      if (now - this.at < 250) return;
      this.at = now;
      const st = JSON.parse(str(Module._sb_page_status()));
      if (st.playing === undefined) return;
      sounds.follow();
      awake.play(st.playing);
      const l = this.last;
      this.last = st;
      const parts = [];
      const names = st.sounds.filter(Boolean).join(', ');
      if (!l || l.playing !== st.playing || l.sounds.join() !== st.sounds.join())
        parts.push(st.playing ? `Playing ${names}.` : `Paused; the rhythm holds ${names}.`);
      if (!l || l.fps !== st.fps)
        parts.push(st.level ? `Tempo ${st.level} of 10 (${st.fps} frames a second).` : `Tempo ${st.fps} frames a second.`);
      if (parts.length) this.say(parts.join(' '));
    },
  };

  // --- sound ---------------------------------------------------------------------------------

  // Where the browser has AudioWorklet (a secure context: https, or localhost), the stream
  // is rendered on the audio thread by the mixer's own module (mixer_worklet.js and
  // mixer.wasm): a stalled page never breaks what already sounds, it only posts its plays
  // late. Elsewhere, or with index.html?audio=script, a ScriptProcessor on this thread
  // pulls the app's mixer, as before.
  const WORKLET = params.get('audio') !== 'script' && window.isSecureContext && typeof AudioWorkletNode === 'function';
  const mixerModule = WORKLET && !scripted ? fetch(file('mixer.wasm')).then((r) => {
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
      // Suspended, or 'interrupted' (iOS: a call, an alarm, another app's sound), which
      // only a resume in a user's act ends there.
      const st = audio.ctx.state;
      if (st !== 'running' && st !== 'closed' && !document.hidden) wakeAudio().catch(() => {});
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

  // Stopping the audio mid-sound cuts every voice at once, a click: the worklet ramps its
  // output to silence first (2.7 ms), and the context stops once it says so, or after a
  // tenth of a second. On the ScriptProcessor the app's mixer ramps down in the next block
  // it makes, and the context stops once that block has played (the blocks made ahead of
  // it play first), or after 300 ms. Started again, the output ramps back up from silence.
  function hushAudio() {
    const worklet = audio.kind === 'worklet' && audio.node && audio.ready;
    const script = audio.kind === 'script' && audio.base !== null;
    if (!worklet && !script) return audio.ctx.suspend();
    return new Promise((done) => {
      if (worklet) {
        audio.hushDone = done;
        audio.node.port.postMessage({ type: 'hush', on: true });
        setTimeout(done, 100);
        return;
      }
      const hush = (audio.scriptHush = { end: null });
      Module._sb_audio_hush(1);
      const since = performance.now();
      const wait = () => {
        if (audio.scriptHush !== hush || (hush.end !== null && audio.ctx.currentTime >= hush.end) ||
            performance.now() - since > 300) done();
        else setTimeout(wait, 5);
      };
      wait();
    }).then(() => {
      if (!document.hidden) return undefined;
      audio.suspendedAt = audio.ctx.currentTime;
      audio.hushPlayed = audio.scriptHush ? audio.scriptHush.end : null;
      return audio.ctx.suspend();
    });
  }
  function wakeAudio() {
    if (audio.kind === 'worklet' && audio.node && audio.ready) audio.node.port.postMessage({ type: 'hush', on: false });
    if (audio.kind === 'script' && audio.scriptHush) {
      audio.scriptHush = null;
      Module._sb_audio_hush(0);
    }
    return audio.ctx.resume();
  }

  // The main thread mixes after all: the sounds go to the app's own mixer.
  function fallBack(why) {
    console.error(`stepbeat: ${why}; the page's main thread mixes the sound`);
    audio.error = why;
    if (audio.node) audio.node.disconnect();
    audio.node = null;
    audio.ready = false;
    Module._sb_sound_to_mixer();  // and those still to come go there too (audio.kind 'script')
    startScriptProcessor(audio.ctx);
  }

  async function startWorklet(ac) {
    const [bytes] = await Promise.all([mixerModule, ac.audioWorklet.addModule(file('mixer_worklet.js'))]);
    const node = new AudioWorkletNode(ac, 'stepbeat-mixer', { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
    audio.kind = 'worklet';
    audio.node = node;
    node.onprocessorerror = () => console.error('stepbeat: the audio worklet stopped');
    node.port.onmessage = (e) => workletMessage(e.data);
    node.port.postMessage({ type: 'wasm', bytes }, [bytes]);
    node.connect(ac.destination);
  }

  // The sounds the app kept for the worklet, to it, the buffers transferred; the app keeps
  // none. The first hand-over starts its stream (the rhythm's sounds are in then); the
  // rest follow as they are made, each once.
  function handSounds() {
    const sounds = [], buffers = [];
    const count = Module._sb_sound_count();
    for (let id = 0; id < count; ++id) {
      const n = Module._sb_sound_frames(id);
      if (!n) continue;
      const at = Module._sb_sound_samples(id) >> 2;
      const samples = Module.HEAPF32.slice(at, at + n);
      sounds.push([id, samples]);
      buffers.push(samples.buffer);
    }
    Module._sb_sound_release();
    if (sounds.length) audio.node.port.postMessage({ type: 'sounds', count, sounds }, buffers);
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
      case 'hushed':
        audio.hushedAt = m.at;
        if (audio.hushDone) audio.hushDone();
        audio.hushDone = null;
        break;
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
      // Silent from the end of this block on: the stream sample, and when it has played.
      if (audio.scriptHush && audio.scriptHush.end === null && Module._sb_audio_hushed()) {
        audio.hushedAt = Module._sb_audio_time();
        audio.scriptHush.end = e.playbackTime + n / RATE;
      }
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
  // The first touch asks for the whole screen, where the browser allows it (a gesture is
  // needed), and to stay in landscape there; a mouse, or an installed app, keeps its window.
  // Full screen is asked for at the first touch's press and, if the browser has not
  // granted it by then, once more at its lift: for a touch the lift is what counts as the
  // user's act in the standard's rules (and in iOS's Safari), the press only where a
  // browser is lenient. 0: not asked yet, 1: asked at the press, 2: done with.
  let fullAsk = 0;
  function firstTouch(e) {
    const lift = e.type === 'pointerup';
    if (fullAsk === 2 || e.pointerType !== 'touch' || (fullAsk === 1 && !lift)) return;
    const el = document.documentElement;
    if (!document.fullscreenEnabled || document.fullscreenElement || !el.requestFullscreen ||
        matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches) {
      fullAsk = 2;
      return;
    }
    fullAsk = lift ? 2 : 1;
    el.requestFullscreen({ navigationUI: 'hide' })
      .then(() => {
        fullAsk = 2;
        return screen.orientation && screen.orientation.lock ? screen.orientation.lock('landscape') : null;
      })
      .catch(() => {});
  }
  // The phone's back (Android's back key or gesture, a swipe from the screen's edge): an
  // entry of the page's own stands in the history in front of the page, put there at a
  // touch (browsers skip entries put there without one). Back closes the name prompt, or
  // takes the sounds or saves screen back to the sequencer as its Back button does, and
  // the entry is put back; on the sequencer it says that another back leaves the page,
  // which the next touch takes back. So a back meant for a screen never closes the app
  // and throws the rhythm away.
  const backEntry = { there: false };
  const BACK_AGAIN = 'Press back again to leave stepbeat.';
  function armBack() {
    if (backEntry.there) return;
    try { history.pushState({ stepbeat: 'back' }, ''); backEntry.there = true; } catch (e) { /* no history here */ }
    // The next back no longer leaves.
    if (window.stepbeatNotice) window.stepbeatNotice.hide(BACK_AGAIN);
  }
  window.addEventListener('popstate', (e) => {
    if (e.state && e.state.stepbeat === 'back') { backEntry.there = true; return; }  // forward to it again
    if (!backEntry.there) return;
    backEntry.there = false;
    if (dialog.id >= 0) {
      dialog.close(false);
      armBack();
    } else if (Module._sb_key_back && Module._sb_key_back()) {
      armBack();
    } else if (window.stepbeatNotice) {
      window.stepbeatNotice.show(BACK_AGAIN);
    }
  });
  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    startAudio();
    firstTouch(e);
    armBack();
    // One pointer: the first finger down while none is held, as SDL makes the mouse of
    // its fingers; not only the browser's primary one, which stays unset until every
    // finger is up, so that a finger resting on the glass would stop every tap.
    if (e.button !== 0 || pointer !== null) return;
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
    // The sound, full screen and the history's entry asked for again at the lift, where
    // a browser that does not count a touch's press as the user's act counts its lift
    // (iOS's Safari lets the sound start only there).
    startAudio();
    firstTouch(e);
    armBack();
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
  // No scrolling, zooming, long-press menu or double-tap zoom over the app itself, which a
  // finger plays; the page's texts (the dialog, the cards) zoom as any page's.
  const block = (e) => { if (e.target === canvas) e.preventDefault(); };
  canvas.addEventListener('touchend', () => startAudio());
  for (const type of ['touchstart', 'touchmove', 'gesturestart', 'contextmenu', 'dblclick'])
    document.addEventListener(type, block, { passive: false });
  canvas.addEventListener('wheel', (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });
  window.addEventListener('keydown', (e) => {
    if (e.code === 'Space' && !e.repeat && dialog.id < 0) {
      e.preventDefault();
      startAudio();
      Module._sb_key_play_pause();
    }
  });

  // A phone discards a hidden tab it needs the memory of (or the system ends the browser),
  // and loads it afresh when the user comes back: the rhythm on the grid is kept in the
  // tab's own storage whenever the page is hidden, and opened again at a start that follows
  // no leaving of the page's own. A page that is left for good (a reload, the tab closed)
  // starts afresh as before: leaving comes before the page is hidden.
  const KEPT = 'stepbeat.rhythm';
  let leaving = false;
  function keepRhythm() {
    if (leaving || !Module._sb_page_code) return;
    try {
      const code = str(Module._sb_page_code());
      if (code) sessionStorage.setItem(KEPT, code);
    } catch (e) { /* no storage for the tab: nothing is kept */ }
  }
  // A page put into the history's cache (pagehide with persisted, which some browsers
  // also send as a page goes to the background) is not left: what it keeps stays, for a
  // start that follows its eviction.
  window.addEventListener('pagehide', (e) => {
    if (e.persisted) return;
    leaving = true;
    try { sessionStorage.removeItem(KEPT); } catch (err) { /* none */ }
  });
  function keptRhythm() {
    try {
      const code = sessionStorage.getItem(KEPT);
      sessionStorage.removeItem(KEPT);
      return code;
    } catch (e) { return null; }
  }

  // Away and back: the audio clock stands still while the page is hidden (no frame runs,
  // nothing sounds), and a finger that was down is lifted off every control.
  // Back from another tab, which may be another tab of the page that saved meanwhile: the
  // save slots read what it stored, so that this tab neither shows an empty slot where a
  // rhythm is now kept nor lets the user save over it unawares.
  // A tab shown again is usually focused too: one read at a time.
  let rereading = null;
  function readOtherTabsSaves() {
    if (rereading || !Module._sb_slot_files) return;
    rereading = files.refresh(str(Module._sb_slot_files()).split('\n').filter((p) => p))
      .then((changed) => { if (changed.length && Module._sb_slots_reread) Module._sb_slots_reread(); })
      .catch((e) => console.error('stepbeat: the stored files could not be read again:', e))
      .finally(() => { rereading = null; });
  }
  window.addEventListener('focus', readOtherTabsSaves);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      keepRhythm();
      cancel();
      if (audio) hushAudio().catch(() => {});
    } else {
      readOtherTabsSaves();
      if (audio) {
        // At most a second for the sound to come back; then the frames go on without it.
        const waking = (audio.waking = {});
        const done = () => { if (audio.waking === waking) audio.waking = null; };
        wakeAudio().then(done, done);
        setTimeout(done, 1000);
      }
    }
    awake.apply();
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
    // The drawings between frames so far (between_frames.js), and one at `fraction` of the
    // frame after the last, for checks on a held page.
    between: () => JSON.parse(JSON.stringify(between)),
    showAt: (fraction) => Module._sb_page_show_at(fraction),
    // The last frame drawn whole again, over what its drawing in places left (for checks).
    redrawWhole: () => between.redrawWhole(),
    // The same, the worklet's counters as of now (a promise).
    freshStats: () => freshAudioStats(),
    audio: () => (audio ? { state: audio.ctx.state, rate: audio.ctx.sampleRate, output: audio.kind, base: audio.base,
      ahead: audio.ahead, callback: audio.callback, baseLatency: audio.ctx.baseLatency, outputLatency: audio.ctx.outputLatency,
      time: audio.ctx.currentTime, sounds: soundsIn, error: audio.error, hushedAt: audio.hushedAt ?? null,
      hushPlayed: audio.hushPlayed ?? null, suspendedAt: audio.suspendedAt ?? null } : null),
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
    // The sounds: which are in the mixer, and (with window.stepbeatKeepSounds) the 16-bit
    // samples the page made for a file name, as base64 of little-endian int16.
    soundsIn: () => [...sounds.have].sort((a, b) => a - b),
    soundSamples(name) {
      const v = sounds.kept && sounds.kept.get(name);
      if (!v) return null;
      const bytes = new Uint8Array(v.buffer, v.byteOffset, v.byteLength);
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    },
    said: () => said.el.textContent,
    wakeLock: () => ({ held: awake.lock !== null, wanted: awake.app && awake.playing }),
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
      syncing: () => files.busy(),
      unsaved: () => files.unsaved(),
      lastFailure: () => str(Module._sb_check_last_failure()),
      // Picture `name` as painted ahead (a band at a time when large) against the same
      // painted whole: { w, h, banded, differ (bytes of the canvases' pixels) }, or null.
      paintedAhead(name) {
        const p = cString(name);
        const id = Module._sb_check_paint_whole(p);
        Module._free(p);
        const own = images[id], whole = images[images.length - 1];
        if (id < 0 || !own || !whole || own === whole) return null;
        const px = (c) => c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const a = px(own), b = px(whole);
        let differ = a.length === b.length ? 0 : Math.max(a.length, b.length);
        for (let i = 0; i < a.length && i < b.length; ++i) if (a[i] !== b[i]) ++differ;
        images.length = images.length - 1;
        return { w: own.width, h: own.height, banded: bandedIds.has(id), differ };
      },
    },
    // True once the last slice of painting ahead found nothing left to paint. (Not
    // !warming: each frame starts a look for more, which a poll may see under way.)
    paintedAll: () => warmedAll,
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
    // A hidden page runs no frame (most browsers stop its animation frames as well), and
    // back, its frames wait for the sound's clock to run again, so that they go on where
    // they stopped, on the stream's own samples.
    if (document.hidden || (audio && audio.base !== null && audio.waking && audio.ctx.state !== 'running')) return;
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
      splash.hidden = true;
    }
    if (ran > 0) {
      const t = str(Module._sb_page_take_trace());
      if (t) handle.liveTrace.push(t);
      said.update(performance.now());
    }
    // Pictures not drawn yet are painted ahead, a slice in a task of its own after the
    // frame's: the browser gets to input and painting between the two.
    if (!warming) {
      warming = true;
      warmUp.port2.postMessage(0);
    }
  }
  const warmUp = new MessageChannel();
  let warming = false, warmedAll = false;
  warmUp.port1.onmessage = () => {
    // Slice after slice while pictures are left, each a task of its own: the browser's
    // input, animation frames and painting come in between.
    warmedAll = !Module._sb_page_warm_up(PAINT_SLICE, 0);
    if (!warmedAll) warmUp.port2.postMessage(0);
    else warming = false;
  };
  // Painting ahead runs in slices of about this many milliseconds (a small picture whole, a
  // large one a band of rows at a time), so that no task of it keeps a phone's slower core
  // from input for long.
  const PAINT_SLICE = 3;
  // The first screen's pictures, painted ahead before its first frame, a slice a task.
  function paintFirstScreen() {
    return new Promise((resolve) => {
      const ch = new MessageChannel();
      ch.port1.onmessage = () => {
        if (Module._sb_page_warm_up(PAINT_SLICE, 1)) ch.port2.postMessage(0);
        else { ch.port1.close(); resolve(); }
      };
      ch.port2.postMessage(0);
    });
  }

  // The sounds: made by the desktop's generator in a worker, the rhythm's own first; the
  // stream starts once those are in (soundsIn) and the rest come while it plays. Each is
  // the 16-bit steps the desktop's file holds, as floats the way a WAV decoder gives them
  // (step / 32768). window.stepbeatSoundFiles { 'snd3.wav': base64 of a WAV file } replaces
  // a sound with a file of one's own (a measurement's click); window.stepbeatKeepSounds
  // keeps what was handed to the app, for handle.soundSamples().
  const sounds = {
    worker: null, rhythm: [], have: new Set(), kept: window.stepbeatKeepSounds ? new Map() : null, failed: false,
    stored: null,  // the user's stored own sounds handed to the app (runLive)
    load() {
      try {
        this.worker = new Worker(file('sounds_worker.js'));
      } catch (e) {
        this.fail(e);
        return;
      }
      this.worker.onmessage = (e) => this.take(e.data);
      this.worker.onerror = (e) => this.fail(e.message || e);
      this.worker.postMessage({ generator: file('soundgen.js'), wasm: file('soundgen.wasm') });
    },
    fail(why) {
      if (this.failed) return;
      this.failed = true;
      console.error('stepbeat: the sounds could not be made:', why);
      said.say('The sounds could not be made; stepbeat plays silently.');
      window.stepbeatNotice.show('The sounds could not be loaded: stepbeat plays silently. Reload with a connection.');
    },
    // Once the app runs: its order, the rhythm's sounds first.
    order() {
      const [rhythm, rest] = this.asked();
      this.rhythm = rhythm;
      this.count = rhythm.length + rest.length;
      if (this.worker) this.worker.postMessage({ order: rhythm.concat(rest) });
    },
    asked() {
      const nums = (t) => (t || '').split(' ').filter(Boolean).map(Number);
      return str(Module._sb_sound_order()).split(';').map(nums);
    },
    // A sound the rhythm takes meanwhile (a track given another one, a slot or a preset
    // loaded) is made next, if it is not in yet.
    follow() {
      if (!this.worker) return;
      const want = this.asked()[0].filter((a) => !this.have.has(a));
      if (want.length && want.join() !== this.wanted) this.worker.postMessage({ order: want });
      this.wanted = want.join();
    },
    async take(m) {
      if (m.error) { this.fail(m.error); return; }
      // The desktop's file of the sound, where the exporter reads the built-in sounds.
      if (page.keepSoundFile) page.keepSoundFile(str(Module._sb_sound_path(m.asset)), m.wav);  // export.js
      await this.stored;
      const own = window.stepbeatSoundFiles && window.stepbeatSoundFiles[m.name];
      if (own) {
        const bytes = Uint8Array.from(atob(own), (c) => c.charCodeAt(0));
        const buf = await new OfflineAudioContext(1, 1, RATE).decodeAudioData(bytes.buffer);
        const ch = buf.numberOfChannels, data = new Float32Array(buf.length * ch);
        for (let c = 0; c < ch; ++c) buf.getChannelData(c).forEach((v, i) => { data[i * ch + c] = v; });
        this.install(m.asset, data, ch, buf.sampleRate);
        return;
      }
      if (this.kept) this.kept.set(m.name, m.samples);
      const data = new Float32Array(m.samples.length);
      for (let i = 0; i < data.length; ++i) data[i] = m.samples[i] / 32768;
      this.install(m.asset, data, 1, m.rate);
    },
    install(asset, data, channels, rate) {
      const p = Module._malloc(Math.max(4, data.length * 4));
      Module.HEAPF32.set(data, p >> 2);
      const path = cString(str(Module._sb_sound_path(asset)));
      Module._sb_sound_add(path, p, data.length / channels, channels, rate);
      Module._free(path);
      Module._free(p);
      // Kept for the worklet unless the main thread mixes.
      const toWorklet = WORKLET && (!audio || audio.kind !== 'script');
      Module._sb_page_sound(asset, toWorklet ? 1 : 0);
      this.have.add(asset);
      if (!soundsIn && this.rhythm.every((a) => this.have.has(a))) {
        soundsIn = true;
        performance.mark('stepbeat:rhythm-sounds');
      }
      if (toWorklet && soundsIn && audio && audio.kind === 'worklet' && audio.ready) handSounds();
      if (this.have.size === this.count) {
        performance.mark('stepbeat:sounds');
        said.say(`All ${this.count} sounds are ready.`);
        this.worker.terminate();
        this.worker = null;
      }
    },
  };

  async function loadFonts() {
    await Promise.all(FACES.map(async ([family, face_file]) => {
      const face = new FontFace(family, `url(${file('fonts/' + face_file)})`);
      document.fonts.add(await face.load());
    }));
  }

  async function runLive() {
    window.stepbeat = handle;
    if (params.has('trace')) handle.traceOnStart = true;
    layout();
    performance.mark('stepbeat:runtime');
    await Promise.all([fonts, files.load()]);
    performance.mark('stepbeat:fonts-and-files');
    Module._sb_page_start(view.scale, view.ox, view.oy);
    // A shared beat's link: the app opens it when the sequencer first shows, and says
    // why when it cannot. The address keeps no code once it is taken, so a reload
    // starts from the saved state rather than the link again.
    // Else the rhythm the tab was hidden with, when the browser discarded it meanwhile.
    const kept = keptRhythm(), linked = location.hash.startsWith('#beat=');
    if (linked || kept) {
      const p = cString(linked ? location.hash : kept);
      Module._sb_page_open(p);
      Module._free(p);
    }
    if (linked) history.replaceState(null, '', location.pathname + location.search);
    // The user's own sounds the data directory keeps (web/own_sounds.js) are handed to the
    // app before any sound is put in, so that each replaces the one made for its place.
    sounds.stored = window.stepbeatOwnSounds.loadStored().catch((e) => console.error('stepbeat: own sounds:', e));
    sounds.order();
    if (handle.traceOnStart) handle.trace(true);
    window.addEventListener('resize', layout);
    // A new devicePixelRatio (browser zoom, another screen) repaints at the new density.
    const watchDpr = () => matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
      .addEventListener('change', () => { layout(); watchDpr(); }, { once: true });
    watchDpr();
    await paintFirstScreen();
    performance.mark('stepbeat:first-pictures');
    handle.ready = true;
    requestAnimationFrame(frameLoop);
  }

  // The phone plays sound even with its silent switch on, where the browser has the choice.
  if (navigator.audioSession) { try { navigator.audioSession.type = 'playback'; } catch (e) { /* not settable here */ } }
  // The splash is painted first (it is the whole page at first); then the app, its fonts
  // and the sound generator load side by side.
  let fonts = null;
  function loadApp() {
    if (!scripted) {
      const wasm = document.createElement('link');
      Object.assign(wasm, { rel: 'preload', as: 'fetch', href: file('stepbeat.wasm'), crossOrigin: 'anonymous' });
      document.head.append(wasm);
      sounds.load();
      fonts = loadFonts();
      fonts.catch(() => {});
    }
    const s = document.createElement('script');
    s.src = file('stepbeat.js');
    s.onerror = () => { statusLine.textContent = LOAD_FAILED; };
    document.body.append(s);
  }
  // Kept for a second visit and a visit offline (sw.js); only from a secure origin.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    handle.offline = navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready)
      .catch((e) => { console.warn('stepbeat: no offline copy:', e); return null; });
  }

  // A file of the app that does not come in whole (a connection lost on a first visit)
  // stops the runtime: the splash says so rather than "loading..." for ever.
  const LOAD_FAILED = 'stepbeat could not be loaded: check the connection and reload the page.';
  Module.onAbort = () => { if (!handle.ready && !scripted) statusLine.textContent = LOAD_FAILED; };
  // The app's module is fetched here, as Emscripten would (compiled as it streams in where
  // the server sends application/wasm, else from its bytes), so that a fetch that fails
  // before any answer, which Emscripten's own leaves unhandled, stops the start too.
  Module.instantiateWasm = (imports, receive) => {
    const url = file('stepbeat.wasm');
    const get = () => fetch(url, { credentials: 'same-origin' });
    const whole = () => get().then((r) => {
      if (!r.ok) throw new Error(`${url}: HTTP ${r.status}`);
      return r.arrayBuffer();
    }).then((bytes) => WebAssembly.instantiate(bytes, imports));
    const made = typeof WebAssembly.instantiateStreaming === 'function'
      ? WebAssembly.instantiateStreaming(get(), imports).catch(whole) : whole();
    made.then((r) => receive(r.instance, r.module), (e) => {
      console.error('stepbeat: the app could not be loaded:', e);
      Module.onAbort(e);
    });
    return {};
  };
  Module.onRuntimeInitialized = () => {
    if (scripted) runScripted();
    else {
      runLive().catch((e) => {
        statusLine.textContent = e && e.name === 'NetworkError' ? LOAD_FAILED : 'stepbeat could not start: ' + e;
        console.error(e);
      });
    }
  };
  requestAnimationFrame(() => setTimeout(loadApp, 0));
})();
