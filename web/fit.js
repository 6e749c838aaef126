// The canvas's shown size, full screen and the pointer in it. The canvas
// keeps its 640 x 480 buffer; only its shown size changes, so that every
// pixel of the picture stays exact.

const kWidth = 640;
const kHeight = 480;
const kReportGap = 16;  // CSS pixels between the picture and the report
const kWholeShare = 0.9;  // the least share of the space a whole scale may leave
const kPointerIdleMilliseconds = 2000;

// The largest whole number of device pixels per screen pixel when that is
// 2 or more, or at least 90% of the largest size that fits; else that
// largest 4:3 size, since a picture much smaller would waste a small
// screen (a phone in portrait shows the picture the width of the screen).
export function shownSize(width, height, ratio) {
  const fits = Math.max(0, Math.min(width * ratio / kWidth, height * ratio / kHeight));
  const whole = Math.floor(fits);
  const factor = (whole >= 2 || (whole >= 1 && whole >= kWholeShare * fits) ? whole : fits) / ratio;
  return {width: kWidth * factor, height: kHeight * factor};
}

// Sizes the canvas to the stage, the same with the end-of-run box shown or
// not, so that the picture never moves when a run ends. The box goes
// beside the picture or below it where it fits there, else over the
// picture's top right corner. In a space taller than wide (a phone held
// upright) the picture sits at the top, leaving the room below it to the
// box.
export function fitCanvas(stage, canvas, report) {
  const ratio = window.devicePixelRatio || 1;
  // Fractions of a pixel count: the controls need not end on a whole one.
  const space = stage.getBoundingClientRect();
  const size = shownSize(space.width, space.height, ratio);
  const upright = space.height > space.width;
  canvas.style.width = `${size.width}px`;
  canvas.style.height = `${size.height}px`;
  stage.dataset.align = upright ? 'top' : 'centre';
  let place = 'none';
  if (!report.hidden) {
    const box = report.getBoundingClientRect();
    const side = (space.width - size.width) / 2;
    const foot = upright ? space.height - size.height : (space.height - size.height) / 2;
    let left;
    let top;
    if (side >= box.width + 2 * kReportGap) {
      place = 'beside';
      left = space.width - side + (side - box.width) / 2;
      top = (space.height - box.height) / 2;
    } else if (foot >= box.height + 2 * kReportGap) {
      place = 'below';
      left = (space.width - box.width) / 2;
      top = space.height - foot + (foot - box.height) / 2;
    } else {
      // The picture's top right corner, where only snow falls.
      place = 'over';
      left = space.width - side - box.width - kReportGap;
      top = (upright ? 0 : foot) + kReportGap;
    }
    report.style.left = `${Math.max(0, left)}px`;
    report.style.top = `${Math.max(0, top)}px`;
  }
  stage.dataset.report = place;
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
