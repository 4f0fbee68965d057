// Processor-time measuring shared by the benchmarks: a collection before
// each run, its helper threads let finish, so no run pays for the garbage
// of the one before; runs of several functions taken in turns so load from
// other processes falls on all alike.
import v8 from "node:v8";
import vm from "node:vm";

v8.setFlagsFromString("--expose-gc");
const collect = vm.runInNewContext("gc");

const nap = new Int32Array(new SharedArrayBuffer(4));

/**
 * Sleeps until the helper threads are done: the sweeping that follows a
 * full collection, and compiling left over from earlier calls. Done means two
 * 2 ms naps in a row with the process all but idle (at most 200 naps). The
 * processor time counts every thread of the process: timed at once, a run
 * would pay several ms for the garbage of earlier runs and of the other
 * functions timed in turn with it.
 */
function settle() {
  let idle = 0;
  for (let k = 0; k < 200 && idle < 2; k++) {
    const t0 = process.cpuUsage();
    Atomics.wait(nap, 0, 0, 2);
    const used = process.cpuUsage(t0);
    idle = used.user + used.system < 100 ? idle + 1 : 0;
  }
}

/** Processor time of this process for one call, in ms. */
export function cpuTime(fn) {
  collect();
  settle();
  const t0 = process.cpuUsage();
  fn();
  const used = process.cpuUsage(t0);
  return (used.user + used.system) / 1000;
}

export function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** After one warm-up each, `count` rounds of every function in turn; the times per function. */
export function timeTogether(count, fns) {
  for (const fn of fns) fn();
  const times = fns.map(() => []);
  for (let i = 0; i < count; i++) fns.forEach((fn, k) => times[k].push(cpuTime(fn)));
  return times;
}
