// Evaluated in the page by the frame-cost benchmark (never part of the app). It wraps
// requestAnimationFrame so that every frame callback the page asks for can be timed.
//
// WebKitGTK floors performance.now() to whole milliseconds, so a callback cannot be timed by
// reading the clock twice. Instead the meter waits for the clock to tick before the callback,
// so the callback starts on a tick, and after it spins until the next tick while counting
// turns of the loop; the turns are converted to time with the rate of the same loop,
// measured in whole ticks. callback = (ticks between the two edges) - (turns after / rate).
(() => {
  if (window.__frameMeter) return window.__frameMeter.rate;
  const now = performance.now.bind(performance);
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
  const calibrate = () => {
    const counts = [];
    edge();
    for (let i = 0; i < 41; i += 1) counts.push(edge().turns);
    counts.sort((a, b) => a - b);
    return counts[20];
  };
  const meter = {
    mode: 'count',
    frames: 0,
    samples: [],
    rate: calibrate(),
    calibrate() {
      meter.rate = calibrate();
      return meter.rate;
    },
    // Times `work` the way frames are timed.
    time(work) {
      const start = edge().at;
      work();
      const end = edge();
      return end.at - start - end.turns / meter.rate;
    },
    // Spins for about `ms` milliseconds, by the meter's own rate: a known load to check it.
    load(ms) {
      const turns = Math.round(ms * meter.rate);
      let sink = 0;
      for (let i = 0; i < turns; i += 1) sink += now();
      return sink;
    },
    take() {
      const { samples, frames } = meter;
      meter.samples = [];
      meter.frames = 0;
      return { samples, frames };
    },
  };
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    request((time) => {
      meter.frames += 1;
      if (meter.mode === 'time') meter.samples.push(meter.time(() => callback(time)));
      else callback(time);
    });
  window.__frameMeter = meter;
  return meter.rate;
})();
