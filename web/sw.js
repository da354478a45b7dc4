// sw.js: the page's service worker. Every file of the page is kept in a cache named after
// the build's version, so that a second visit, and a visit offline, start at once from it.
// The files whose names carry their content's hash never change; index.html, this file
// and the manifest keep their names, and a new build is a new version of this file: the
// browser installs it beside the old one, and it takes over once its whole cache is in.
// A page an earlier version started goes on asking for that version's files (the audio
// worklet's script at the first tap), which the server may no longer have: an earlier
// version's cache is kept until no page that was open when this one took over is left.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;  // every file of the page, by the name it is served under
const CACHE = 'stepbeat-' + VERSION;
const SCOPE = new URL('./', self.location).href;
const HASHED = /\.[0-9a-f]{10}\./;
// The ids of the pages open when this version took over (not a 'stepbeat-' cache: those
// are versions).
const OLD_PAGES = 'stepbeat:old-pages';
const OLD_PAGES_KEY = SCOPE + '.old-pages';

self.addEventListener('install', (e) => {
  // The files named by their hash are taken as the HTTP cache has them (the page has just
  // loaded them); the others straight from the server, which an older copy may shadow.
  const fresh = (f) => !HASHED.test(f);
  e.waitUntil(caches.open(CACHE)
    .then((c) => c.addAll(['./', ...FILES.filter((f) => f !== 'index.html')].map((f) => new Request(f, { cache: fresh(f) ? 'no-cache' : 'default' })))
      .then(() => c.match('./')).then((r) => r.text()).then(mine))
    // Installed again on a later visit, from nothing.
    .catch((err) => caches.delete(CACHE).then(() => { throw err; }))
    .then(() => self.skipWaiting()));
});

// A host may send this worker with an older index.html (a cache in front of it, an upload
// half done): kept as this version's page, it would ask for files this version does not hold.
function mine(page) {
  const m = /stepbeatFiles = (\{.*?\});/.exec(page);
  if (!m || !Object.values(JSON.parse(m[1])).every((f) => FILES.includes(f))) {
    throw new Error('sw.js: the server\'s index.html is not this version\'s');
  }
}

const windows = () => self.clients.matchAll({ type: 'window', includeUncontrolled: true });

async function oldPages() {
  const hit = await (await caches.open(OLD_PAGES)).match(OLD_PAGES_KEY);
  return hit ? hit.json() : [];
}

async function keepOldPages(ids) {
  await (await caches.open(OLD_PAGES)).put(OLD_PAGES_KEY, new Response(JSON.stringify(ids)));
}

// Removes the earlier versions' caches once none of the pages they may serve is open.
let retired = false;  // nothing earlier is left (known since this worker started)
async function retire() {
  if (retired) return;
  const earlier = (await caches.keys()).filter((k) => k.startsWith('stepbeat-') && k !== CACHE);
  const open = new Set((await windows()).map((c) => c.id));
  const waiting = await oldPages();
  const still = waiting.filter((id) => open.has(id));
  if (earlier.length && still.length) {
    if (still.length < waiting.length) await keepOldPages(still);
    return;
  }
  await Promise.all(earlier.map((k) => caches.delete(k)));
  await caches.delete(OLD_PAGES);
  retired = true;
}

self.addEventListener('activate', (e) => {
  // Every page open now was started by an earlier version, or by none (a first visit).
  e.waitUntil(windows()
    .then(async (open) => keepOldPages([...new Set([...(await oldPages()), ...open.map((c) => c.id)])]))
    .then(() => { retired = false; return retire(); })
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const req = e.request;
  if (req.method !== 'GET' || !req.url.startsWith(SCOPE)) return;
  const hashed = HASHED.test(new URL(req.url).pathname);
  // A page of this version starting (its address, its manifest): perhaps the last page of an
  // earlier one has gone.
  if (!hashed) e.waitUntil(retire().catch(() => {}));
  if (req.mode === 'navigate') {
    // Any address of the page (/, index.html?script=..., ?trace) is the one page, kept as ./.
    e.respondWith(caches.open(CACHE).then((c) => c.match(req, { ignoreSearch: true })
      .then((hit) => hit || c.match('./'))
      .then((hit) => hit || fetch(req))));
    return;
  }
  // A name with a hash is the same file in whichever version's cache holds it.
  e.respondWith(caches.open(CACHE).then((c) => c.match(req))
    .then((hit) => hit || (hashed ? caches.match(req) : undefined))
    .then((hit) => hit || fetch(req)));
});
