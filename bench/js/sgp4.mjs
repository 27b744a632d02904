// Time per satellite.js sgp4() call for the ISS set, the times running through one day in
// steps of 0.37 minutes as in bench/sgp4_bench.cpp. Prints "satellite.js sgp4: N ns/call CPU, M ns/call wall".
import { sgp4, twoline2satrec } from 'satellite.js';
import { issVisual } from './elements.mjs';

const { line1, line2 } = issVisual();
const satrec = twoline2satrec(line1, line2);

// Process CPU time per call (comparable with Google Benchmark's CPU column on a machine shared
// with other work) and wall time per call.
function run(calls) {
  let t = 0;
  let sink = 0;
  const cpu = process.cpuUsage();
  const wall = process.hrtime.bigint();
  for (let i = 0; i < calls; i++) {
    const pv = sgp4(satrec, t);
    sink += pv.position.x;
    t += 0.37;
    if (t > 1440) t -= 1440;
  }
  const wallNs = Number(process.hrtime.bigint() - wall);
  const used = process.cpuUsage(cpu);
  if (!Number.isFinite(sink)) throw new Error('propagation failed');
  return { cpu: ((used.user + used.system) * 1000) / calls, wall: wallNs / calls };
}

// Let the JIT settle, then keep the best of a few rounds (the least disturbed by other load).
run(2_000_000);
let cpu = Infinity;
let wall = Infinity;
for (let round = 0; round < 5; round++) {
  const r = run(2_000_000);
  cpu = Math.min(cpu, r.cpu);
  wall = Math.min(wall, r.wall);
}
console.log(`satellite.js sgp4: ${cpu.toFixed(1)} ns/call CPU, ${wall.toFixed(1)} ns/call wall`);
