import { describe, expect, it } from 'vitest';
import { filterOptions, passesFrom, pickerOptions } from './passes';

describe('picker', () => {
  const sky = {
    satellites: [
      { name: 'ISS', altitude_deg: 10, azimuth_deg: 0 },
      { name: 'SL-16 R/B', altitude_deg: 10, azimuth_deg: 0 },
      { name: 'SL-16 R/B', altitude_deg: 20, azimuth_deg: 0 },
      { name: 'atlas centaur', altitude_deg: 5, azimuth_deg: 0 },
    ],
  };

  it('merges the fixed names with the snapshot, once each, in code-unit order', () => {
    expect(pickerOptions(sky)).toEqual([
      'COSMOS', 'GOES', 'HST', 'ISS', 'METEOR', 'NOAA', 'SL-14', 'SL-16', 'SL-16 R/B', 'SL-8', 'STARLINK', 'TIANGONG',
      'atlas centaur',
    ]);
    expect(pickerOptions(null)).toHaveLength(11);
  });

  it('filters regardless of case', () => {
    const options = pickerOptions(sky);
    const cases: [string, string[]][] = [
      ['', options],
      ['sl-', ['SL-14', 'SL-16', 'SL-16 R/B', 'SL-8']],
      ['ATLAS', ['atlas centaur']],
      ['zzz', []],
    ];
    for (const [search, shown] of cases) expect(filterOptions(options, search)).toEqual(shown);
  });
});

describe('passesFrom', () => {
  it('keeps the passes not ended at the shown instant; by set time, else rise plus duration', () => {
    const passes = [
      { id: 'a', rise_utc: '2026-12-20T21:00:00Z', set_utc: '2026-12-20T21:06:00Z', duration_s: 360 },
      { id: 'b', rise_utc: '2026-12-20T22:00:00Z', duration_s: 300 },
      { id: 'c', rise_utc: '2026-12-21T01:00:00Z', set_utc: '2026-12-21T01:04:00Z', duration_s: 240 },
    ];
    const ids = (from: string | null) => passesFrom(passes, from === null ? null : Date.parse(from)).map((p) => p.id);
    expect(ids(null)).toEqual(['a', 'b', 'c']);
    // A pass under way at the shown instant still counts; one just ended does not.
    expect(ids('2026-12-20T21:06:00Z')).toEqual(['a', 'b', 'c']);
    expect(ids('2026-12-20T21:06:01Z')).toEqual(['b', 'c']);
    expect(ids('2026-12-20T22:05:01Z')).toEqual(['c']);
    expect(ids('2026-12-22T00:00:00Z')).toEqual([]);
  });
});
