// The page's service worker: keeps the page's files so that it loads and
// runs with the network off. The build puts before this the list of files
// with the SHA-256 of each (kFiles) and a version made from them
// (kVersion): a new build is a new worker, whose own cache replaces the
// old one, so no visitor is left with stale files.
const kCache = `particles-${kVersion}`;

async function sha256(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// A file as the browser already has it from the page's own load (its
// HTTP cache, asked not to go to the network), when that is this build's;
// else from the network.
async function fetchOnce(url, digest) {
  try {
    const kept = await fetch(url, {cache: 'only-if-cached', mode: 'same-origin'});
    if (kept.ok && (await sha256(kept)) === digest) return kept;
  } catch {
    // Not in the HTTP cache.
  }
  const fresh = await fetch(url, {cache: 'reload'});
  if (!fresh.ok) throw new Error(`${url}: ${fresh.status}`);
  return fresh;
}

// The page itself as it was loaded: its address had a query (the run's),
// which the browser's cache keeps it under.
async function pageAddresses() {
  const scope = new URL(self.registration.scope);
  const pages = (await self.clients.matchAll({type: 'window', includeUncontrolled: true}))
      .map((client) => new URL(client.url))
      .filter((url) => url.origin === scope.origin &&
                       (url.pathname === scope.pathname || url.pathname === `${scope.pathname}index.html`));
  return pages.map((url) => url.href);
}

async function keepPage(cache) {
  const digest = kFiles['index.html'];
  for (const address of await pageAddresses()) {
    try {
      const kept = await fetch(address, {cache: 'only-if-cached', mode: 'same-origin'});
      if (kept.ok && (await sha256(kept)) === digest) {
        await cache.put('./', kept.clone());
        await cache.put('index.html', kept);
        return;
      }
    } catch {
      // Not in the HTTP cache.
    }
  }
  const page = await fetchOnce('index.html', digest);
  await cache.put('./', page.clone());
  await cache.put('index.html', page);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    await keepPage(cache);
    await Promise.all(Object.entries(kFiles)
        .filter(([file]) => file !== 'index.html')
        .map(async ([file, digest]) => cache.put(file, await fetchOnce(file, digest))));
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
