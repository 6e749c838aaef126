// The canvas's shown size, full screen and the pointer in it. The canvas
// keeps its 640 x 480 buffer; only its shown size changes, so that every
// pixel of the picture stays exact.

const kWidth = 640;
const kHeight = 480;
const kReportGap = 16;  // CSS pixels between the picture and the report
const kPointerIdleMilliseconds = 2000;

// The largest whole number of device pixels per screen pixel when that is
// 2 or more; below that, the largest 4:3 size that fits, since a picture
// half the space would waste a small screen.
export function shownSize(width, height, ratio) {
  const fits = Math.min(width * ratio / kWidth, height * ratio / kHeight);
  const factor = fits >= 2 ? Math.floor(fits) / ratio : Math.max(0, fits) / ratio;
  return {width: kWidth * factor, height: kHeight * factor};
}

// Sizes the canvas to the stage; with the report shown, beside or below
// the picture, wherever the picture stays larger.
export function fitCanvas(stage, canvas, report) {
  const ratio = window.devicePixelRatio || 1;
  // Fractions of a pixel count: the controls need not end on a whole one.
  const space = stage.getBoundingClientRect();
  let size = shownSize(space.width, space.height, ratio);
  let below = false;
  if (!report.hidden) {
    const box = report.getBoundingClientRect();
    const beside = shownSize(space.width - box.width - kReportGap, space.height, ratio);
    const under = shownSize(space.width, space.height - box.height - kReportGap, ratio);
    below = under.width > beside.width;
    size = below ? under : beside;
  }
  stage.classList.toggle('below', below);
  canvas.style.width = `${size.width}px`;
  canvas.style.height = `${size.height}px`;
}

export function toggleFullScreen(stage) {
  const done = document.fullscreenElement ? document.exitFullscreen()
                                          : stage.requestFullscreen({navigationUI: 'hide'});
  // Refused (no user gesture, or a frame without permission): nothing changes.
  done.catch(() => {});
}

// In full screen the pointer hides after it has been still a while, and
// shows again when it moves.
export function hidePointerWhenIdle(stage) {
  let timer = 0;
  const idle = () => stage.classList.add('idle');
  const wake = () => {
    stage.classList.remove('idle');
    clearTimeout(timer);
    if (document.fullscreenElement === stage) timer = setTimeout(idle, kPointerIdleMilliseconds);
  };
  for (const name of ['pointermove', 'pointerdown']) stage.addEventListener(name, wake);
  document.addEventListener('fullscreenchange', wake);
}
