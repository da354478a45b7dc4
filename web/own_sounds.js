// own_sounds.js: the user's own sounds in the page. The app asks for a file
// (sbw_own_sound_pick): a hidden file input opens the phone's or the desktop's picker;
// the picked file is read, decoded by the browser at the mixer's rate and handed to the
// app with its bytes (sb_own_sound_file), which checks it by the sound folder's rules and
// keeps it in the IndexedDB-backed data directory (sounds/ beside the slots). At start-up,
// loadStored() decodes what that directory's sounds/ holds, so a sound outlives a reload.
// A file over the size limit or empty is not read at all: the app says why from its size.
// Loaded before page.js; Module is the page's (window.Module).
'use strict';

(() => {
  const RATE = 48000;
  const MAX_BYTES = 64 * 1024 * 1024;  // the app's kOwnSoundMaxBytes; a larger file is not read
  let decoder = null;
  const decode = (bytes) => {
    decoder = decoder || new OfflineAudioContext(1, 1, RATE);
    // decodeAudioData takes the buffer over: it decodes a copy.
    return decoder.decodeAudioData(bytes.slice(0));
  };

  function cString(s) {
    const M = window.Module, n = M.lengthBytesUTF8(s) + 1, p = M._malloc(n);
    M.stringToUTF8(s, p, n);
    return p;
  }
  // An AudioBuffer's samples interleaved in the wasm heap: [pointer, frames, channels].
  function samples(buf) {
    const M = window.Module, n = buf.length, ch = buf.numberOfChannels, p = M._malloc(Math.max(1, n * ch * 4));
    for (let c = 0; c < ch; ++c) {
      const data = buf.getChannelData(c), heap = M.HEAPF32;
      for (let i = 0; i < n; ++i) heap[(p >> 2) + i * ch + c] = data[i];
    }
    return [p, n, ch];
  }

  const input = document.createElement('input');
  input.type = 'file';
  input.accept = 'audio/*';
  input.hidden = true;
  input.id = 'own-sound-file';
  let asked = -1;

  async function take(file, asset) {
    const M = window.Module;
    let bytes = null, buf = null;
    if (file.size > 0 && file.size <= MAX_BYTES) {
      try {
        bytes = new Uint8Array(await file.arrayBuffer());
        buf = await decode(bytes.buffer);
      } catch (e) {
        buf = null;  // not audio the browser can decode: the app says so
      }
    }
    const name = cString(file.name);
    const b = bytes ? M._malloc(Math.max(1, bytes.length)) : 0;
    if (b) M.HEAPU8.set(bytes, b);
    const [p, n, ch] = buf ? samples(buf) : [0, 0, 0];
    M._sb_own_sound_file(asset, name, b, file.size, p, n, ch, buf ? buf.sampleRate : 0);
    for (const q of [name, b, p]) if (q) M._free(q);
  }

  input.addEventListener('change', () => {
    const file = input.files && input.files[0], asset = asked;
    input.value = '';
    if (file && asset >= 0) take(file, asset).catch((e) => console.error('stepbeat: the picked file:', e));
  });

  window.stepbeatOwnSounds = {
    // Opens the picker; the page still counts as just tapped (the frame runs at the next
    // animation frame after the tap), as browsers require for a picker.
    pick(asset) {
      asked = asset;
      if (!input.isConnected) document.body.append(input);
      input.click();
    },
    // The built-in sound again: the page made it at start-up and keeps its file where the
    // exporter reads it (page.js, export.js); none there yet, and the app says it could not.
    builtin(asset) {
      const M = window.Module;
      let bytes = null;
      try { bytes = M.FS.readFile(M.UTF8ToString(M._sb_sound_path(asset))); } catch (e) { bytes = null; }
      (bytes ? decode(bytes.buffer) : Promise.resolve(null)).catch(() => null).then((buf) => {
        const [p, n, ch] = buf ? samples(buf) : [0, 0, 0];
        M._sb_own_sound_builtin(asset, p, n, ch, buf ? buf.sampleRate : 0);
        if (p) M._free(p);
      });
    },
    // The sounds the data directory keeps, decoded and handed over as the sound folder's
    // sndN.wav, before the app loads its sounds (the directory is loaded by then).
    async loadStored() {
      const M = window.Module, FS = M.FS, dir = M.UTF8ToString(M._sb_own_sounds_dir());
      let names = [];
      try { names = FS.readdir(dir); } catch (e) { return; }
      await Promise.all(names.filter((f) => /^(snd[0-9]+|bells)\.[a-z0-9]+$/.test(f)).map(async (f) => {
        let buf = null;
        try { buf = await decode(FS.readFile(dir + '/' + f).buffer); } catch (e) {
          console.error('stepbeat: cannot decode the stored sound ' + f + ':', e);
          return;
        }
        const [p, n, ch] = samples(buf);
        const path = cString(dir + '/' + f.slice(0, f.indexOf('.')) + '.wav');
        M._sb_sound_add(path, p, n, ch, buf.sampleRate);
        M._free(path);
        M._free(p);
      }));
    },
  };
})();
