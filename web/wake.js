// Keeps the screen awake while a run goes on, where the browser has the
// Screen Wake Lock; elsewhere, or when it is refused, the screen may sleep
// as usual. The browser drops the lock when the page is hidden, so it is
// asked for again when the page shows.

const lock = {wanted: false, sentinel: null, asking: false};

async function acquire() {
  if (!lock.wanted || lock.sentinel || lock.asking || !navigator.wakeLock ||
      document.visibilityState !== 'visible') {
    return;
  }
  lock.asking = true;
  try {
    const sentinel = await navigator.wakeLock.request('screen');
    sentinel.addEventListener('release', () => {
      if (lock.sentinel === sentinel) lock.sentinel = null;
    });
    lock.sentinel = sentinel;
    if (!lock.wanted) release();
  } catch {
    // Refused (battery saver, permissions): the run goes on regardless.
  } finally {
    lock.asking = false;
  }
}

function release() {
  const sentinel = lock.sentinel;
  lock.sentinel = null;
  if (sentinel) sentinel.release().catch(() => {});
}

export function keepAwake(wanted) {
  lock.wanted = wanted;
  if (wanted) {
    acquire();
  } else {
    release();
  }
}

document.addEventListener('visibilitychange', acquire);
