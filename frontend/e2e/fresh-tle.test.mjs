import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { epochField, freshenTles, tleChecksum } from './fresh-tle.mjs';

// The tests run from frontend/; the test data lies in the repository.
const shared = resolve(process.cwd(), '..', 'testdata');

describe('fresh-tle', () => {
  it('computes the checksums of the published sets', () => {
    const lines = readFileSync(`${shared}/tle/visual_2022.txt`, 'utf8').split('\n').filter((l) => /^[12] /.test(l));
    expect(lines.length).toBe(160);
    for (const l of lines) expect(tleChecksum(l)).toBe(Number(l[68]));
  });

  it('writes the epoch as year and fractional day of year', () => {
    const cases = [
      ['2026-01-01T00:00:00Z', '26001.00000000'],
      ['2026-04-13T12:00:00Z', '26103.50000000'],
      ['2024-12-31T23:59:59.9999Z', '24366.99999999'],
      ['2009-02-01T06:00:00Z', '09032.25000000'],
    ];
    for (const [iso, field] of cases) expect(epochField(new Date(iso))).toBe(field);
  });

  it('changes only the epoch and checksum of line 1', () => {
    const text = 'ISS (ZARYA)             \r\n1 25544U 98067A   22166.98291539  .00007389  00000+0  13721-3 0  9996\r\n2 25544  51.6447 342.5501 0004194 242.9750 255.0959 15.50021518344998\r\n';
    const out = freshenTles(text, new Date('2026-04-13T12:00:00Z')).split('\r\n');
    expect(out[1]).toBe('1 25544U 98067A   26103.50000000  .00007389  00000+0  13721-3 0  9990');
    expect(tleChecksum(out[1])).toBe(Number(out[1][68]));
    expect([out[0], out[2], out[3]]).toEqual(text.split('\r\n').filter((_, i) => i !== 1));
  });
});
