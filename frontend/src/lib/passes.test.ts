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
  const labels = (options: { label: string }[]) => options.map((o) => o.label);

  it('merges the fixed names with the snapshot, once each, in code-unit order', () => {
    expect(labels(pickerOptions(sky))).toEqual([
      'COSMOS', 'GOES', 'HST', 'ISS', 'METEOR', 'NOAA', 'SL-14', 'SL-16', 'SL-16 R/B', 'SL-8', 'STARLINK', 'TIANGONG',
      'atlas centaur',
    ]);
    expect(pickerOptions(null)).toHaveLength(11);
    expect(pickerOptions(sky).find((o) => o.label === 'SL-16 R/B')?.query).toBe('SL-16 R/B');
  });

  it('lists every stored set by name and number when it has them, and asks by number', () => {
    const sets = [
      { age_days: 1, epoch_utc: 'x', name: 'SL-16 R/B', norad_id: 22566, source: 'group:visual' },
      { age_days: 1, epoch_utc: 'x', name: 'SL-16 R/B', norad_id: 22285, source: 'group:visual' },
      { age_days: 1, epoch_utc: 'x', name: 'NEW OBJECT A', norad_id: 100001, source: 'group:visual' },
    ];
    const options = pickerOptions(sky, sets);
    expect(labels(options)).toEqual([
      'COSMOS', 'GOES', 'HST', 'ISS', 'METEOR', 'NEW OBJECT A · 100001', 'NOAA', 'SL-14', 'SL-16', 'SL-16 R/B · 22285',
      'SL-16 R/B · 22566', 'SL-8', 'STARLINK', 'TIANGONG',
    ]);
    expect(options.find((o) => o.label === 'SL-16 R/B · 22566')?.query).toBe('#22566');
    expect(options.find((o) => o.label === 'ISS')?.query).toBe('ISS');
    // Found by either name or number.
    const cases: [string, string[]][] = [
      ['r/b', ['SL-16 R/B · 22285', 'SL-16 R/B · 22566']],
      ['2228', ['SL-16 R/B · 22285']],
      ['#100001', ['NEW OBJECT A · 100001']],
      ['#new', []],
    ];
    for (const [search, shown] of cases) expect(labels(filterOptions(options, search))).toEqual(shown);
  });

  it('filters regardless of case', () => {
    const options = pickerOptions(sky);
    const cases: [string, string[]][] = [
      ['', labels(options)],
      ['sl-', ['SL-14', 'SL-16', 'SL-16 R/B', 'SL-8']],
      ['ATLAS', ['atlas centaur']],
      ['zzz', []],
    ];
    for (const [search, shown] of cases) expect(labels(filterOptions(options, search))).toEqual(shown);
  });
});
