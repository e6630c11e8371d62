// Keeps the page's own files, so that a page opened once opens and works
// without a network. tools/web.sh writes the list of the site's files and
// a version made of their contents, so that a new build replaces the old
// files at its first visit.
const version = '@SITE_VERSION@';
const files = ['./', /* @SITE_FILES@ */];
const cacheName = `dravello-${version}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('dravello-') && name !== cacheName).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's own files from the cache (the settings in the address do not
// make another file), anything else of this site from the network.
self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept ?? fetch(request)));
});
