// stored_files.js: the page's data directory (/data: the slot files, the own sounds) kept in
// IndexedDB, in the records Emscripten's IDBFS reads and writes ({timestamp, mode,
// contents} under the file's path), so that what earlier builds stored still loads.
//
// At start the stored records become the in-memory directory, as IDBFS does. After that,
// each file the app stores (or removes) is written back alone: never the whole directory,
// since another tab of the page keeps its own copy of it, and a copy made before that
// tab's save would remove the save or put an older rhythm over it. A write-back the browser
// fails or aborts (a full quota) is kept and written with the next one; it never holds up
// the ones after it, and the app is told (a slot's card says NOT SAVED). Without IndexedDB (site data blocked) kept() is false and the app
// refuses saves rather than keep them only until the next reload.
'use strict';

window.stepbeatStoredFiles = function (Module, root) {
  const STORE = 'FILE_DATA';
  let db = null;
  let why = 'the browser keeps no files for this page';
  const pending = new Map();  // path -> times asked, while not written back
  let writing = null;          // the paths of the write under way, with the times asked
  const parentsOf = (p) => {
    const out = [];
    for (let at = p.lastIndexOf('/'); at > root.length; at = p.lastIndexOf('/', at - 1)) out.unshift(p.slice(0, at));
    return out;
  };
  const record = (p) => {
    const FS = Module.FS;
    let st;
    try { st = FS.stat(p); } catch (e) { return null; }
    if (FS.isDir(st.mode)) return { timestamp: st.mtime, mode: st.mode };
    return { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(p) };
  };

  // The app's note of a file the browser did not keep (sb_storage_not_kept).
  const tell = (p, reason) => {
    if (!Module._sb_storage_not_kept) return;
    const texts = [p, reason].map((t) => {
      const n = Module.lengthBytesUTF8(t) + 1, at = Module._malloc(n);
      Module.stringToUTF8(t, at, n);
      return at;
    });
    Module._sb_storage_not_kept(texts[0], texts[1]);
    texts.forEach((at) => Module._free(at));
  };

  // IDBFS's database: named after the mount point, version 21, a store with a timestamp index.
  function openDb() {
    return new Promise((resolve) => {
      let req;
      try { req = indexedDB.open(root, 21); } catch (e) { why = 'storage is off'; resolve(null); return; }
      req.onupgradeneeded = () => {
        const d = req.result;
        const store = d.objectStoreNames.contains(STORE) ? req.transaction.objectStore(STORE) : d.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = () => resolve(req.result);
      req.onerror = (e) => { e.preventDefault(); why = 'storage is off'; resolve(null); };
      req.onblocked = () => {};
    });
  }

  // A stored record as the in-memory file (or folder) at p.
  function put(p, e) {
    const FS = Module.FS;
    try {
      if (FS.isDir(e.mode)) FS.mkdirTree(p, e.mode);
      else if (FS.isFile(e.mode)) FS.writeFile(p, e.contents);
      else return;
      FS.chmod(p, e.mode);
      FS.utime(p, e.timestamp, e.timestamp);
    } catch (err) {
      console.error('stepbeat: a stored file could not be read back: ' + p, err);
    }
  }

  // Every stored record (or those of `paths` that are stored), by path: a Map, or the
  // error that kept them.
  function records(d, paths) {
    return new Promise((resolve) => {
      const found = new Map();
      let tx;
      try { tx = d.transaction([STORE], 'readonly'); } catch (e) { resolve(e); return; }
      const store = tx.objectStore(STORE);
      if (paths) {
        for (const p of paths) {
          const got = store.get(p);
          got.onsuccess = () => { if (got.result) found.set(p, got.result); };
        }
      } else {
        const cursor = store.openCursor();
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (!c) return;
          found.set(String(c.key), c.value);
          c.continue();
        };
      }
      tx.onabort = () => resolve(tx.error || new Error('reading was aborted'));
      tx.oncomplete = () => resolve(found);
    });
  }

  // Every stored record into the in-memory directory, folders before what they hold.
  async function readAll(d) {
    const found = await records(d);
    if (!(found instanceof Map)) return found;
    for (const p of [...found.keys()].sort()) {
      const e = found.get(p);
      if (p.startsWith(root + '/') && e) put(p, e);
    }
    return null;
  }

  // A browser keeps a site's stored files only while it needs no room for others (and
  // Safari drops them after weeks without a visit) unless the site's storage is made
  // persistent: asked for once, after the user's first file is kept (a browser may ask the
  // user then, at a moment that explains itself), never at start.
  let askedToKeep = false;
  function keepForGood() {
    if (askedToKeep) return;
    askedToKeep = true;
    try {
      const s = navigator.storage;
      if (!s || !s.persist) return;
      (s.persisted ? s.persisted() : Promise.resolve(false)).then((p) => (p ? p : s.persist())).catch(() => {});
    } catch (e) { /* no storage manager */ }
  }

  function write() {
    if (writing || !db || pending.size === 0) return;
    writing = new Map(pending);
    let tx;
    const done = (err) => {
      const wrote = writing;
      writing = null;
      if (err) {
        // Kept pending: written with the next file that is stored.
        console.error('stepbeat: ' + [...wrote.keys()].join(', ') + ' could not be kept in the browser\'s storage:', err);
        const reason = err && err.name === 'QuotaExceededError' ? 'storage full' : 'storage failed';
        for (const p of wrote.keys()) tell(p, reason);
        return;
      }
      keepForGood();
      // A path stored again meanwhile is written once more.
      for (const [p, n] of wrote) if (pending.get(p) === n) pending.delete(p);
      write();
    };
    try {
      tx = db.transaction([STORE], 'readwrite');
      const store = tx.objectStore(STORE);
      const dirs = new Set();
      for (const p of writing.keys()) {
        const r = record(p);
        if (!r) { store.delete(p); continue; }
        for (const d of parentsOf(p)) dirs.add(d);
        store.put(r, p);
      }
      for (const d of dirs) {
        const r = record(d);
        if (r) store.put(r, d);
      }
    } catch (e) {
      if (tx) try { tx.abort(); } catch (e2) { /* already over */ }
      done(e);
      return;
    }
    tx.oncomplete = () => done(null);
    tx.onabort = () => done(tx.error || new Error('the write was aborted'));
  }

  return {
    async load() {
      const FS = Module.FS;
      FS.mkdir(root);
      FS.mount(Module.IDBFS, {}, root);
      // A browser that blocks the site's storage may throw on the very name.
      let have = false;
      try { have = typeof indexedDB !== 'undefined' && indexedDB !== null; } catch (e) { why = 'storage is off'; }
      db = have ? await openDb() : null;
      if (!db) {
        console.error('stepbeat: the stored files could not be read: ' + why);
        if (window.stepbeatNotice) window.stepbeatNotice.show('This browser keeps no files for this page: rhythms cannot be saved here.');
        return;
      }
      const err = await readAll(db);
      if (err) console.error('stepbeat: the stored files could not be read:', err);
    },
    // The file at `path` (under the root) was stored or removed.
    sync(path) {
      pending.set(path, (pending.get(path) || 0) + 1);
      write();
    },
    // Another tab of the page may have stored files since this one read them: those of
    // `paths` that differ from the in-memory ones are read again (only they: an own sound
    // may be megabytes), but never over one this tab has not written back yet. Resolves to
    // the paths read.
    async refresh(paths) {
      if (!db) return [];
      const found = await records(db, paths);
      if (!(found instanceof Map)) return [];
      const FS = Module.FS, changed = [];
      for (const [p, e] of found) {
        if (!e || !FS.isFile(e.mode) || pending.has(p) || (writing && writing.has(p))) continue;
        let now = null;
        try { now = FS.readFile(p); } catch (err) { /* not here yet */ }
        const same = now && now.length === e.contents.length && now.every((b, k) => b === e.contents[k]);
        if (same) continue;
        put(p, e);
        changed.push(p);
      }
      return changed;
    },
    // Whether a file stored now outlives a reload.
    kept: () => db !== null,
    // Whether a write-back is under way or waits for one.
    busy: () => writing !== null,
    // The paths that are not written back yet.
    unsaved: () => [...pending.keys()],
  };
};
