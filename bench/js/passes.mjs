// The pass search of the library (60 s scan, rise and set bisections to 0.5 s, 10 s
// culmination scan) written on satellite.js, timed for the ISS over 30 days from the start of
// the reference case, with minimum peak elevations 0 and 10 degrees.
// Prints "satellite.js passes 30 d min N: T ms CPU, W ms wall (K passes)".
import { sgp4, twoline2satrec } from 'satellite.js';
import { passReference } from './elements.mjs';

const DEG = Math.PI / 180;
const DAY_S = 86400;

function normalizeDeg(x) {
  const r = x % 360;
  return r < 0 ? r + 360 : r;
}

function gmstDeg(jd) {
  const d = jd - 2451545.0;
  const T = d / 36525;
  return normalizeDeg(280.46061837 + 360.98564736629 * d + 0.000387933 * T * T - (T * T * T) / 38710000);
}

// The observer on the WGS-84 ellipsoid, with the sines and cosines the look angles need.
function site(latDeg, lonDeg, elevM) {
  const phi = latDeg * DEG;
  const lam = lonDeg * DEG;
  const h = elevM / 1000;
  const sp = Math.sin(phi), cp = Math.cos(phi), sl = Math.sin(lam), cl = Math.cos(lam);
  const N = 6378.137 / Math.sqrt(1 - 0.0066943799901413165 * sp * sp);
  return {
    sp, cp, sl, cl,
    ox: (N + h) * cp * cl,
    oy: (N + h) * cp * sl,
    oz: (N * 0.9933056200098587 + h) * sp,
  };
}

// Elevation and azimuth in degrees, or null when the propagator fails.
function lookAngles(sat, s, jd) {
  const pv = sgp4(sat.satrec, (jd - sat.epochJd) * 1440);
  if (!pv) return null;
  const { x, y, z } = pv.position;
  const th = gmstDeg(jd) * DEG;
  const ct = Math.cos(th), st = Math.sin(th);
  const rx = x * ct + y * st - s.ox;
  const ry = -x * st + y * ct - s.oy;
  const rz = z - s.oz;
  const E = -s.sl * rx + s.cl * ry;
  const Nn = -s.sp * s.cl * rx - s.sp * s.sl * ry + s.cp * rz;
  const U = s.cp * s.cl * rx + s.cp * s.sl * ry + s.sp * rz;
  const rho = Math.sqrt(E * E + Nn * Nn + U * U);
  return [Math.asin(U / rho) / DEG, normalizeDeg(Math.atan2(E, Nn) / DEG)];
}

function utcText(jd) {
  const ms = Math.floor((jd - 2440587.5) * DAY_S * 1000);
  return new Date(Math.floor(ms / 1000) * 1000).toISOString().slice(0, 19) + 'Z';
}

function bisect(sat, s, lo, hi, upIsHigh) {
  for (let i = 0; i < 30; i++) {
    const mid = (hi + lo) / 2;
    const a = lookAngles(sat, s, mid);
    if (!a) return null;
    if ((a[0] > 0) === upIsHigh) hi = mid;
    else lo = mid;
    if ((hi - lo) * DAY_S < 0.5) break;
  }
  return (lo + hi) / 2;
}

function closePass(sat, s, riseLow, tDown, minPeak) {
  const rise = bisect(sat, s, riseLow, riseLow + 120 / DAY_S, true);
  if (rise === null) return null;
  const set = bisect(sat, s, tDown - 120 / DAY_S, tDown, false);
  if (set === null) return null;
  let peakAlt = -90, peakAz = 0, peakT = rise;
  if (set >= rise) {
    for (let t = rise; t <= set; t += 10 / DAY_S) {
      const a = lookAngles(sat, s, t);
      if (a && a[0] > peakAlt) [peakAlt, peakAz, peakT] = [a[0], a[1], t];
    }
  }
  if (minPeak > peakAlt) return null;
  const r = lookAngles(sat, s, rise);
  if (!r) return null;
  const e = lookAngles(sat, s, set);
  if (!e) return null;
  return {
    rise_utc: utcText(rise), peak_utc: utcText(peakT), set_utc: utcText(set),
    rise_az_deg: r[1], peak_alt_deg: peakAlt, peak_az_deg: peakAz, set_az_deg: e[1],
    duration_s: (set - rise) * DAY_S,
  };
}

function predictPasses(sat, s, startJd, days, minPeak) {
  const raw = (days * DAY_S) / 60;
  const n = Number.isNaN(raw) || raw < 0 ? 0 : Math.trunc(raw);
  const passes = [];
  let wasUp = false;
  let riseLow = 0;
  for (let i = 0; i <= n; i++) {
    const t = startJd + (i * 60) / DAY_S;
    const a = lookAngles(sat, s, t);
    if (!a) continue;
    const up = a[0] > 0;
    if (up && !wasUp) riseLow = t - 60 / DAY_S;
    if (!up && wasUp) {
      const p = closePass(sat, s, riseLow, t, minPeak);
      if (p) passes.push(p);
    }
    wasUp = up;
  }
  return passes;
}

const ref = passReference('iss_atlanta_14d_min10.json');
// Initialised once per element set, as the library's cached propagator is.
const sat = { satrec: twoline2satrec(ref.tle.line1, ref.tle.line2), epochJd: ref.epoch.epoch_jd };
const s = site(ref.observer.lat_deg, ref.observer.lon_deg, ref.observer.elev_m);

const check = predictPasses(sat, s, ref.start_jd, ref.days, ref.min_peak_alt_deg);
console.log(`satellite.js passes ${ref.days} d check: ${check.length} passes (reference ${ref.n_passes}, WGS-72 here)`);

for (const minPeak of [0, 10]) {
  let cpu = Infinity;
  let wall = Infinity;
  let count = 0;
  for (let round = 0; round < 5; round++) {
    const cpuStart = process.cpuUsage();
    const wallStart = process.hrtime.bigint();
    count = predictPasses(sat, s, ref.start_jd, 30, minPeak).length;
    wall = Math.min(wall, Number(process.hrtime.bigint() - wallStart) / 1e6);
    const used = process.cpuUsage(cpuStart);
    cpu = Math.min(cpu, (used.user + used.system) / 1000);
  }
  console.log(`satellite.js passes 30 d min ${minPeak}: ${cpu.toFixed(2)} ms CPU, ${wall.toFixed(2)} ms wall (${count} passes)`);
}
