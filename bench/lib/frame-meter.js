// Evaluated in the page by the frame-cost benchmark (never part of the app). It wraps
// requestAnimationFrame so that every frame callback the page asks for can be timed.
//
// WebKitGTK floors performance.now() to whole milliseconds, so one reading of a short callback
// is 0 or 1. The meter therefore times in batches: before each callback it waits for the clock
// to tick and then spins for a random part of a millisecond (by the measured rate of its own
// loop), so the callback starts at a random place between two ticks. The floored difference
// around it is then right on average, whatever the callback's length, and a batch's mean is
// its true mean time. For a frame whose work repeats exactly (paused playback: same position,
// nothing to redraw) the "loop" mode instead runs the page's callback LOOP times within one
// frame and times the whole, which reads to within a microsecond; the frames the repeated calls
// ask for are folded into one next frame. That is the frame's cost with everything it touches
// in the processor's caches; a real frame, after 16 ms of other work, costs more.
(() => {
  if (window.__frameMeter) return window.__frameMeter.rate;
  const now = performance.now.bind(performance);
  const BATCH = 20;
  const LOOP = 200;
  // Waits for the next tick; answers the new reading and the turns of the loop it took.
  const edge = () => {
    const from = now();
    let turns = 0;
    let at = from;
    while (at === from) {
      at = now();
      turns += 1;
    }
    return { at, turns };
  };
  // Turns of the same loop, not watching the clock: a known stretch of time.
  const spin = (target) => {
    let at = now();
    let turns = 0;
    while (at !== -1 && turns < target) {
      at = now();
      turns += 1;
    }
    return at;
  };
  const calibrate = () => {
    const counts = [];
    edge();
    for (let i = 0; i < 41; i += 1) counts.push(edge().turns);
    counts.sort((a, b) => a - b);
    return counts[20];
  };
  // The display shows one frame per refresh. Where WebKit draws without compositing it can
  // render more than one frame between two refreshes (WebKit's bug 309888, mended after 2.50),
  // so besides the callbacks the meter counts the refreshes, at 60 Hz, that got a frame.
  const REFRESH_MS = 1000 / 60;
  let refreshes = new Set();
  let looping = false;
  let folded = null;
  let batch = [];
  const meter = {
    batch: BATCH,
    mode: 'count',
    frames: 0,
    // Means of batches ("batch") or per-call times of looped frames ("loop"), in ms.
    samples: [],
    // Each frame's own floored reading in "batch" mode: whole ms, right for long frames.
    singles: [],
    rate: calibrate(),
    calibrate() {
      meter.rate = calibrate();
      return meter.rate;
    },
    // One dithered, floored reading of `work`.
    reading(work) {
      edge();
      spin(Math.floor(Math.random() * meter.rate));
      const start = now();
      work();
      return now() - start;
    },
    // The mean of `count` readings of `work`: its time in ms.
    mean(work, count) {
      let total = 0;
      for (let i = 0; i < count; i += 1) total += meter.reading(work);
      return total / count;
    },
    // About `ms` milliseconds of work, by the meter's rate: a known load to check it with.
    load(ms) {
      return spin(Math.round(ms * meter.rate));
    },
    // What was measured since the last take. A batch still filling carries on into the next
    // take, so frames that come slower than the takes (a resting page) still fill batches.
    take() {
      const { samples, singles, frames } = meter;
      const shown = refreshes.size;
      meter.samples = [];
      meter.singles = [];
      meter.frames = 0;
      refreshes = new Set();
      return { samples, singles, frames, shown };
    },
    // Starts afresh, for a new mode or state.
    clear() {
      batch = [];
      return meter.take();
    },
  };
  const request = window.requestAnimationFrame.bind(window);
  const frame = (callback) => (time) => {
    meter.frames += 1;
    refreshes.add(Math.floor(time / REFRESH_MS));
    if (meter.mode === 'batch') {
      const reading = meter.reading(() => callback(time));
      meter.singles.push(reading);
      batch.push(reading);
      if (batch.length === BATCH) {
        meter.samples.push(batch.reduce((sum, value) => sum + value, 0) / BATCH);
        batch = [];
      }
    } else if (meter.mode === 'loop') {
      looping = true;
      const start = edge();
      for (let i = 0; i < LOOP; i += 1) callback(time);
      const end = edge();
      looping = false;
      meter.samples.push((end.at - start.at - end.turns / meter.rate) / LOOP);
      if (folded !== null) request(frame(folded));
      folded = null;
    } else {
      callback(time);
    }
  };
  window.requestAnimationFrame = (callback) => {
    if (looping) {
      folded = callback;
      return 0;
    }
    return request(frame(callback));
  };
  window.__frameMeter = meter;
  return meter.rate;
})();
