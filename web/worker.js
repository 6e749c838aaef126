// The page's service worker: keeps the page's files so that it loads and
// runs with the network off. The build puts before this the list of files
// (kFiles) and a version made from their contents (kVersion): a new build
// is a new worker, whose own cache replaces the old one, so no visitor is
// left with stale files.
const kCache = `particles-${kVersion}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    await cache.addAll(kFiles.map((file) => new Request(file, {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('particles-') && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page's own files from the cache, whatever the query (it is the
// run's, not the file's); anything else from the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    return (await cache.match(request, {ignoreSearch: true})) ?? fetch(request);
  })());
});
