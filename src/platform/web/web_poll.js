// poll() for the page, which has no file system of its own (the module is
// built without emscripten's, a third of its size): without this, poll()
// says nothing is ready, and the console would drop the "FPS: " line as it
// does for a terminal that has stopped taking output. Standard output and
// error are the page's print functions, always ready; any other
// descriptor is none.
mergeInto(LibraryManager.library, {
  __syscall_poll: function(fds, nfds, timeout) {
    var kPollOut = 4;
    var kPollNotOpen = 32;
    var ready = 0;
    for (var i = 0; i < nfds; i++) {
      var entry = fds + 8 * i;
      var fd = HEAP32[entry >> 2];
      var wanted = HEAP16[(entry + 4) >> 1];
      var revents = fd === 1 || fd === 2 ? wanted & kPollOut : kPollNotOpen;
      HEAP16[(entry + 6) >> 1] = revents;
      if (revents !== 0) ready++;
    }
    return ready;
  },
});
