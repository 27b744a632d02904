import { describe, expect, it } from 'vitest';
import { filterOptions, pickerOptions } from './passes';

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
