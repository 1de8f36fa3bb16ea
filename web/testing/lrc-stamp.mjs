/**
 * The inside of an LRC time stamp, "mm:ss.xx", for a time in seconds: what the
 * end-to-end tests and the benchmark write their lyrics with.
 * @param {number} seconds
 * @returns {string}
 */
export function stamp(seconds) {
  const whole = Math.floor(seconds);
  const hundredths = Math.round((seconds - whole) * 100);
  return `${String(Math.floor(whole / 60)).padStart(2, '0')}:${String(whole % 60).padStart(2, '0')}.${String(hundredths).padStart(2, '0')}`;
}
