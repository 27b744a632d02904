// Time per satellite.js sgp4() call for the ISS set, the times running through one day in
// steps of 0.37 minutes as in bench/sgp4_bench.cpp. Prints "satellite.js sgp4: N ns/call".
import { sgp4, twoline2satrec } from 'satellite.js';
import { issVisual } from './elements.mjs';

const { line1, line2 } = issVisual();
const satrec = twoline2satrec(line1, line2);

// CPU time of this process per call, comparable with Google Benchmark's CPU column on a
// machine shared with other work.
function run(calls) {
  let t = 0;
  let sink = 0;
  const start = process.cpuUsage();
  for (let i = 0; i < calls; i++) {
    const pv = sgp4(satrec, t);
    sink += pv.position.x;
    t += 0.37;
    if (t > 1440) t -= 1440;
  }
  const used = process.cpuUsage(start);
  const ns = (used.user + used.system) * 1000;
  if (!Number.isFinite(sink)) throw new Error('propagation failed');
  return ns / calls;
}

// Let the JIT settle, then keep the best of a few rounds (the least disturbed by other load).
run(2_000_000);
let best = Infinity;
for (let round = 0; round < 5; round++) best = Math.min(best, run(2_000_000));
console.log(`satellite.js sgp4: ${best.toFixed(1)} ns/call (CPU)`);
