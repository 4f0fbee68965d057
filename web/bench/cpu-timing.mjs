// Processor-time measuring shared by the benchmarks: a collection before
// each run so no run pays for the garbage of the one before, runs of several
// functions taken in turns so load from other processes falls on all alike.
import v8 from "node:v8";
import vm from "node:vm";

v8.setFlagsFromString("--expose-gc");
const collect = vm.runInNewContext("gc");

/** Processor time of this process for one call, in ms. */
export function cpuTime(fn) {
  collect();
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
