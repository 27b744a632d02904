import { describe, expect, it } from 'vitest';
import { rasterStars, STAR_RGB } from './star-raster';
import { starOpacity, starRadius } from './sky';

const SIDE = 64;
const draw = (stars: [number, number, number][], fade = 1, scale = 1) => {
  const pixels = new Uint8ClampedArray(SIDE * SIDE * 4);
  const drawn = rasterStars(
    { count: stars.length, x: Float32Array.from(stars, (s) => s[0]), y: Float32Array.from(stars, (s) => s[1]), mag: (k) => stars[k][2] },
    SIDE,
    SIDE,
    scale,
    fade,
    pixels,
  );
  return { drawn, pixels, alpha: (x: number, y: number) => pixels[(y * SIDE + x) * 4 + 3] / 255 };
};

describe('star dots in pixels', () => {
  it('covers the area of its disc around its centre, in the map colour', () => {
    for (const [mag, scale] of [[-1, 1], [3, 2], [6, 1]]) {
      const { drawn, pixels, alpha } = draw([[20.3, 30.6, mag]], 1, scale);
      let sum = 0;
      for (let p = 3; p < pixels.length; p += 4) sum += pixels[p] / 255;
      const r = starRadius(mag) * scale;
      expect(drawn).toBe(1);
      expect(sum / (Math.PI * r * r * starOpacity(mag))).toBeCloseTo(1, 1);
      expect(alpha(Math.floor(20.3 * scale), Math.floor(30.6 * scale))).toBeGreaterThan(0);
      const at = (Math.floor(30.6 * scale) * SIDE + Math.floor(20.3 * scale)) * 4;
      expect([...pixels.slice(at, at + 3)]).toEqual([...STAR_RGB]);
    }
  });

  it('clips dots at the edges, and leaves out those far off or fully faded', () => {
    expect(draw([[0.2, 63.9, 0], [-30, 10, 0], [10, 200, 0]]).drawn).toBe(1);
    expect(draw([[10, 10, 0]], 0).drawn).toBe(0);
    // Overlapping dots add up as translucent discs: never past opaque.
    const { alpha } = draw([[10, 10, -1], [10, 10, -1], [10, 10, -1]]);
    expect(alpha(10, 10)).toBeLessThanOrEqual(1);
    expect(alpha(10, 10)).toBeGreaterThan(draw([[10, 10, -1]]).alpha(10, 10));
  });
});
