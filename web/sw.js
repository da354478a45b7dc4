// sw.js: the page's service worker. Every file of the page is kept in a cache named after
// the build's version, so that a second visit, and a visit offline, start at once from it.
// The files whose names carry their content's hash never change; index.html, this file
// and the manifest keep their names, and a new build is a new version of this file: the
// browser installs it beside the old one, and it takes over once its whole cache is in.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;  // every file of the page, by the name it is served under
const CACHE = 'stepbeat-' + VERSION;
const SCOPE = new URL('./', self.location).href;

self.addEventListener('install', (e) => {
  // The files named by their hash are taken as the HTTP cache has them (the page has just
  // loaded them); the others straight from the server, which an older copy may shadow.
  const fresh = (f) => !/\.[0-9a-f]{10}\./.test(f);
  e.waitUntil(caches.open(CACHE)
    .then((c) => c.addAll(['./', ...FILES.filter((f) => f !== 'index.html')].map((f) => new Request(f, { cache: fresh(f) ? 'no-cache' : 'default' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('stepbeat-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const req = e.request;
  if (req.method !== 'GET' || !req.url.startsWith(SCOPE)) return;
  if (req.mode === 'navigate') {
    // Any address of the page (/, index.html?script=..., ?trace) is the one page, kept as ./.
    e.respondWith(caches.open(CACHE).then((c) => c.match(req, { ignoreSearch: true })
      .then((hit) => hit || c.match('./'))
      .then((hit) => hit || fetch(req))));
    return;
  }
  e.respondWith(caches.open(CACHE).then((c) => c.match(req).then((hit) => hit || fetch(req))));
});
