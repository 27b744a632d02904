// Places catalogue stars in the observer's sky for one instant: the stars above the
// horizon, brightest first, with their altitude and azimuth.
import { altAzInFrame, altazFrame, gmstDeg, julianDate, type Instant } from './astro';
import { precessionMatrix, precessInto, type Matrix3 } from './precession';

/** Where the stars are computed for. */
export interface PlaceAt {
  instant: Instant;
  latitude_deg: number;
  longitude_deg: number;
  /** Apparent places: positions precessed from J2000 to the date. */
  precise: boolean;
}

/** Stars above the horizon, brightest first: each with its catalogue index. */
export interface PlacedStars {
  count: number;
  index: Int32Array;
  altitude_deg: Float64Array;
  azimuth_deg: Float64Array;
}

/**
 * The catalogue's indices by magnitude, brightest first; equal magnitudes keep the
 * catalogue's order (the order in which the backend lists them).
 */
export function magnitudeOrder(mag: Float64Array): Int32Array {
  const order = Array.from({ length: mag.length }, (_, i) => i);
  order.sort((a, b) => mag[a] - mag[b] || a - b);
  return Int32Array.from(order);
}

/** A star is listed only strictly above the horizon, as in the backend's snapshot. */
export const isListed = (altitude_deg: number) => altitude_deg > 0;

/** The precession for an instant, or null for J2000 places. */
export function precessionFor(at: PlaceAt): Matrix3 | null {
  return at.precise ? precessionMatrix(julianDate(at.instant)) : null;
}

/**
 * Computes every star of `order` (indices into the catalogue's arrays) and keeps those above
 * the horizon, in `order`'s order. `scratch` holds two numbers per star at most.
 */
export function placeStars(
  ra_deg: Float64Array,
  dec_deg: Float64Array,
  order: Int32Array,
  at: PlaceAt,
  scratch?: { radec: Float64Array },
): PlacedStars {
  const n = order.length;
  const frame = altazFrame(at.latitude_deg, at.longitude_deg, gmstDeg(julianDate(at.instant)));
  const precession = precessionFor(at);
  const index = new Int32Array(n);
  const altitude = new Float64Array(n);
  const azimuth = new Float64Array(n);
  const pos = new Float64Array(2);
  const radec = precession ? (scratch?.radec ?? new Float64Array(2)) : null;
  let count = 0;
  for (let k = 0; k < n; k++) {
    const i = order[k];
    if (precession && radec) {
      precessInto(precession, ra_deg[i], dec_deg[i], radec, 0);
      altAzInFrame(frame, radec[0], radec[1], pos, 0);
    } else {
      altAzInFrame(frame, ra_deg[i], dec_deg[i], pos, 0);
    }
    if (!isListed(pos[0])) continue;
    index[count] = i;
    altitude[count] = pos[0];
    azimuth[count] = pos[1];
    count++;
  }
  return { count, index, altitude_deg: altitude, azimuth_deg: azimuth };
}
