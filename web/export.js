// export.js: the page's side of the saves screen's export. The app (page_main.cpp) writes
// a seamless WAV of four loops and a MIDI file into the page's memory with the desktop's
// exporter; here they are offered to the user: to the phone's share sheet where the
// browser can share files, else as two downloads. The built-in sound files are kept as
// fetched (page.js hands them over), so that the exporter reads the desktop's samples.
// Loaded after page.js, before the app starts.
'use strict';
(() => {
  const page = window.Module && window.Module.page;
  if (!page) return;
  // For the page's tests: what each export offered, as bytes.
  const offered = [];
  window.stepbeatExports = offered;

  // A sound file's bytes as fetched, before the browser decodes them.
  page.keepSoundFile = (path, bytes) => {
    const FS = window.Module.FS;
    try {
      const dir = path.slice(0, path.lastIndexOf('/'));
      if (dir && !FS.analyzePath(dir).exists) FS.mkdirTree(dir);
      FS.writeFile(path, new Uint8Array(bytes));
    } catch (e) {
      console.error('stepbeat: cannot keep ' + path + ' for exports:', e);
    }
  };

  function download(file) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(file);
    a.download = file.name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  // Returns 1 when the share sheet takes the files, 0 when they are downloaded.
  page.exportOffer = (wavPath, midPath) => {
    const FS = window.Module.FS;
    const files = [[wavPath, 'audio/wav'], [midPath, 'audio/midi']].map(([p, type]) => {
      const bytes = FS.readFile(p);
      FS.unlink(p);
      return new File([bytes], p.slice(p.lastIndexOf('/') + 1), { type });
    });
    offered.push(files);
    if (navigator.canShare && navigator.share && navigator.canShare({ files })) {
      // The user closing the sheet keeps the files from them; a sheet that could not take
      // them (refused, failed) leaves them to the downloads instead.
      navigator.share({ files, title: 'stepbeat' }).catch((e) => { if (!e || e.name !== 'AbortError') files.forEach(download); });
      return 1;
    }
    files.forEach(download);
    return 0;
  };
})();
