// The page's GIF worker: given a run as the command line's options, it
// replays the run with the program compiled for the job (particles-gif.js)
// and posts the GIF back as it is written, in pieces, with its progress.
importScripts('particles-gif.js');

self.onmessage = ({data}) => {
  createParticlesGif({
    arguments: data.args,
    onPiece(bytes) {
      self.postMessage({piece: bytes}, [bytes.buffer]);
    },
    onProgress(frame) {
      self.postMessage({progress: frame});
    },
    onDone(frames) {
      self.postMessage({done: frames});
    },
    onFailed(text) {
      self.postMessage({failed: text});
    },
    print() {},
    printErr() {},
  }).catch((error) => self.postMessage({failed: String(error)}));
};
