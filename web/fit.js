// The page's layout: the picture's shown size and place, where the
// controls go (above the picture, or over it, folding away), full screen
// and the pointer in it. The
// canvas keeps the screen's 640 x 480 pixels wherever the page has that
// many device pixels for it; only its shown size changes, so that every
// pixel stays exact. With fewer, the program draws it shrunk to the device
// pixels there are, each the brightest of its block (no lit pixel lost).

const kWidth = 640;
const kHeight = 480;
const kReportGap = 16;  // CSS pixels between the picture and the report
const kWholeShare = 0.9;  // the least share of the space a whole scale may leave
const kPointerIdleMilliseconds = 2000;

// Device pixels per screen pixel that fit in a space of CSS pixels.
function fitsScale(width, height, ratio) {
  return Math.max(0, Math.min(width * ratio / kWidth, height * ratio / kHeight));
}

// The picture's shown size in CSS pixels and the canvas's size in device
// pixels. The largest whole number of device pixels per screen pixel when
// that is 2 or more, or at least 90% of the largest size that fits; else
// that largest 4:3 size, since a picture much smaller would waste a small
// screen; where not even one device pixel per screen pixel fits, the
// largest shrunk picture that does, drawn at one canvas pixel per device
// pixel.
export function shownSize(width, height, ratio) {
  const fits = fitsScale(width, height, ratio);
  const whole = Math.floor(fits);
  if (fits < 1) {
    const canvas = {width: Math.max(1, Math.floor(kWidth * fits)),
                    height: Math.max(1, Math.floor(kHeight * fits))};
    return {width: canvas.width / ratio, height: canvas.height / ratio, canvas};
  }
  const factor = (whole >= 2 || whole >= kWholeShare * fits ? whole : fits) / ratio;
  return {width: kWidth * factor, height: kHeight * factor, canvas: {width: kWidth, height: kHeight}};
}

// The controls go over the picture, folding away, where above it they
// would cost it a whole device pixel per screen pixel, or leave it less
// than one (a phone on its side, a small window), and in full screen.
function controlsOver(windowWidth, windowHeight, controlsHeight, ratio, fullScreen) {
  const below = fitsScale(windowWidth, windowHeight - controlsHeight, ratio);
  const alone = fitsScale(windowWidth, windowHeight, ratio);
  return fullScreen || Math.floor(below) < Math.floor(alone) || below < 1;
}

// Sizes the canvas to the stage, the same with the end-of-run box shown or
// not, so that the picture never moves when a run ends. The picture is
// centred, but for a space taller than wide below the controls (a phone
// held upright), where it sits under them, leaving the room below to the
// box. The box goes beside the picture or below it where it fits there,
// else over the picture's top right corner. `drawAt` gets the canvas's
// size in device pixels.
function fitCanvas(stage, canvas, report, drawAt, controlsAbove) {
  const ratio = window.devicePixelRatio || 1;
  // Fractions of a pixel count: the controls need not end on a whole one.
  const space = stage.getBoundingClientRect();
  const size = shownSize(space.width, space.height, ratio);
  const atTop = controlsAbove && space.height > space.width;
  canvas.style.width = `${size.width}px`;
  canvas.style.height = `${size.height}px`;
  stage.dataset.align = atTop ? 'top' : 'centre';
  drawAt(size.canvas);
  let place = 'none';
  if (!report.hidden) {
    const box = report.getBoundingClientRect();
    const side = (space.width - size.width) / 2;
    const foot = atTop ? space.height - size.height : (space.height - size.height) / 2;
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
      top = (atTop ? 0 : foot) + kReportGap;
    }
    report.style.left = `${Math.max(0, left)}px`;
    report.style.top = `${Math.max(0, top)}px`;
  }
  stage.dataset.report = place;
}

// The page laid out now and whenever its size or the controls change (the
// stage, the canvas and the end-of-run box given); `drawAt` gets the canvas's size in device pixels. A tap or click on the
// picture folds the controls away or brings them back, where they fold
// (over the picture, and on a phone); full screen shows the picture alone,
// the controls folded. Gives `fit`, for what else changes the layout.
export function pageLayout({stage, canvas, report}, drawAt) {
  const body = document.body;
  const controls = document.getElementById('controls');
  const fold = document.getElementById('fold');
  const coarse = matchMedia('(pointer: coarse)');
  const folded = () => body.classList.contains('folded');
  // The controls' height as last seen, for choosing where they go while
  // they are folded away.
  let controlsHeight = 0;

  // Where the controls go; true when above the picture.
  const placeControls = () => {
    if (!folded()) {
      // Measured as they would stand above the picture, so that where they
      // go depends on the window alone, not on where they were.
      body.classList.remove('over', 'foldable');
      controlsHeight = controls.offsetHeight;
    }
    const over = controlsOver(innerWidth, innerHeight, controlsHeight, devicePixelRatio || 1,
                              document.fullscreenElement !== null);
    body.classList.toggle('over', over);
    fold.hidden = !(over || coarse.matches);
    body.classList.toggle('foldable', !fold.hidden);
    if (fold.hidden) setFolded(false);
    return !over && !folded();
  };
  const fit = () => fitCanvas(stage, canvas, report, drawAt, placeControls());
  const setFolded = (wanted) => {
    if (wanted === folded()) return;
    body.classList.toggle('folded', wanted);
    fold.textContent = wanted ? 'Controls' : 'Hide controls';
    fold.setAttribute('aria-expanded', String(!wanted));
    fit();
  };

  for (const element of [stage, report, controls]) new ResizeObserver(fit).observe(element);
  coarse.addEventListener('change', fit);
  fold.addEventListener('click', () => setFolded(!folded()));
  stage.addEventListener('click', (event) => {
    if (!fold.hidden && !event.target.closest('#report, #error, a, button')) setFolded(!folded());
  });
  document.addEventListener('fullscreenchange', () => {
    setFolded(document.fullscreenElement !== null);
    fit();
  });
  fit();
  return {fit};
}

// The whole page goes full screen, so that its controls stay at hand.
export function toggleFullScreen() {
  const done = document.fullscreenElement ? document.exitFullscreen()
      : document.documentElement.requestFullscreen({navigationUI: 'hide'});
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
    if (document.fullscreenElement) timer = setTimeout(idle, kPointerIdleMilliseconds);
  };
  for (const name of ['pointermove', 'pointerdown']) stage.addEventListener(name, wake);
  document.addEventListener('fullscreenchange', wake);
}
