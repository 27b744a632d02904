// Draws star dots into a pixel buffer: each star a disc of the map's size and brightness for
// its magnitude, edges smoothed by how much of each pixel the disc covers. Tens of thousands
// of dots cost a few milliseconds this way, where a canvas path per dot costs far more.
import { starOpacity, starRadius } from './sky';

/** The dot colour of the map, #f6f7ff. */
export const STAR_RGB = [0xf6, 0xf7, 0xff] as const;

/** Stars fainter than the naked eye sees (beyond 6.5) fade further, so that the deep sky reads as depth. */
export function deepFade(mag: number): number {
  return mag <= 6.5 ? 1 : Math.max(0.3, 1 - (mag - 6.5) * 0.12);
}

// Positions snap to quarter pixels and radii to eighths: a handful of coverage masks serve
// every star.
const SUB = 4;
const RADIUS_STEPS = 8;
const SAMPLES = 6;

interface Mask {
  /** The pixels the disc touches, as column and row offsets from the pixel holding the centre. */
  dx: Int16Array;
  dy: Int16Array;
  /** How much of each of those pixels it covers, at most 1. */
  cover: Float32Array;
}

const masks = new Map<number, Mask>();

/** How much of each pixel a disc covers, for a radius and a sub-pixel centre. */
function mask(radiusStep: number, fx: number, fy: number): Mask {
  const key = (radiusStep * SUB + fx) * SUB + fy;
  let m = masks.get(key);
  if (m) return m;
  const r = radiusStep / RADIUS_STEPS;
  const cx = (fx + 0.5) / SUB;
  const cy = (fy + 0.5) / SUB;
  const origin = -Math.ceil(r + 1);
  const size = 2 * Math.ceil(r + 1) + 1;
  const cover = new Float32Array(size * size);
  const r2 = r * r;
  // A disc smaller than a pixel is sampled too coarsely; its area is spread instead.
  if (r < 0.75) {
    const area = Math.PI * r2;
    const x0 = Math.floor(cx - 0.5);
    const y0 = Math.floor(cy - 0.5);
    const tx = cx - 0.5 - x0;
    const ty = cy - 0.5 - y0;
    const put = (dx: number, dy: number, w: number) => {
      cover[(dy - origin) * size + (dx - origin)] += w * area;
    };
    put(x0, y0, (1 - tx) * (1 - ty));
    put(x0 + 1, y0, tx * (1 - ty));
    put(x0, y0 + 1, (1 - tx) * ty);
    put(x0 + 1, y0 + 1, tx * ty);
  } else {
    for (let row = 0; row < size; row++) {
      for (let col = 0; col < size; col++) {
        let inside = 0;
        for (let sy = 0; sy < SAMPLES; sy++) {
          const py = row + origin + (sy + 0.5) / SAMPLES - cy;
          for (let sx = 0; sx < SAMPLES; sx++) {
            const px = col + origin + (sx + 0.5) / SAMPLES - cx;
            if (px * px + py * py <= r2) inside++;
          }
        }
        cover[row * size + col] = inside / (SAMPLES * SAMPLES);
      }
    }
  }
  // Only the pixels touched are kept: a faint star's dot touches 4 of its 25.
  const touched: number[] = [];
  for (let p = 0; p < cover.length; p++) if (cover[p] > 0) touched.push(p);
  m = {
    dx: Int16Array.from(touched, (p) => (p % size) + origin),
    dy: Int16Array.from(touched, (p) => Math.floor(p / size) + origin),
    cover: Float32Array.from(touched, (p) => Math.min(1, cover[p])),
  };
  masks.set(key, m);
  return m;
}

export interface RasterStars {
  /** Stars to draw, by their place in the arrays below. */
  count: number;
  /** Position in map units (the 720-unit view box). */
  x: Float32Array;
  y: Float32Array;
  mag: (k: number) => number;
}

/**
 * Draws `stars` into a width × height RGBA buffer (not premultiplied) for a map drawn
 * `scale` pixels per map unit; `fade` dims every dot (daylight). Dots add up like
 * overlapping translucent discs of one colour. `coverage` (width × height, any content) is
 * scratch space a caller drawing many frames can keep. Returns how many dots were drawn.
 */
export function rasterStars(
  stars: RasterStars,
  width: number,
  height: number,
  scale: number,
  fade: number,
  pixels: Uint8ClampedArray,
  coverage?: Float32Array,
): number {
  const alpha = coverage?.length === width * height ? coverage.fill(0) : new Float32Array(width * height);
  let drawn = 0;
  for (let k = 0; k < stars.count; k++) {
    const mag = stars.mag(k);
    const strength = starOpacity(mag) * deepFade(mag) * fade;
    if (!(strength > 0)) continue;
    const px = stars.x[k] * scale;
    const py = stars.y[k] * scale;
    const ix = Math.floor(px);
    const iy = Math.floor(py);
    if (ix < -4 || iy < -4 || ix > width + 4 || iy > height + 4) continue;
    const m = mask(
      Math.max(1, Math.round(starRadius(mag) * scale * RADIUS_STEPS)),
      Math.min(SUB - 1, Math.floor((px - ix) * SUB)),
      Math.min(SUB - 1, Math.floor((py - iy) * SUB)),
    );
    drawn++;
    for (let j = 0; j < m.cover.length; j++) {
      const x = ix + m.dx[j];
      const y = iy + m.dy[j];
      if (x < 0 || x >= width || y < 0 || y >= height) continue;
      const p = y * width + x;
      alpha[p] += m.cover[j] * strength * (1 - alpha[p]);
    }
  }
  const [r, g, b] = STAR_RGB;
  for (let p = 0, q = 0; p < alpha.length; p++, q += 4) {
    const a = alpha[p];
    if (a === 0) {
      pixels[q + 3] = 0;
      continue;
    }
    pixels[q] = r;
    pixels[q + 1] = g;
    pixels[q + 2] = b;
    pixels[q + 3] = a * 255 + 0.5;
  }
  return drawn;
}
