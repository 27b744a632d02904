import { describe, expect, it } from 'vitest';
import { filterOptions, passesUrl, pickerOptions, requestPasses, type PassOutcome } from './passes';
import { scriptedFetch, type Reply } from './testing';

describe('pass requests', () => {
  it('encodes the query as a URI component', () => {
    const cases: [string, number, string][] = [
      ['ISS', 14, '/api/v1/passes/ISS?days=14&min_alt=10'],
      ['ISS (ZARYA)', 30, '/api/v1/passes/ISS%20(ZARYA)?days=30&min_alt=10'],
      ['SL-16 R/B', 14, '/api/v1/passes/SL-16%20R%2FB?days=14&min_alt=10'],
      ['a?b&c#', 14, '/api/v1/passes/a%3Fb%26c%23?days=14&min_alt=10'],
    ];
    for (const [query, days, url] of cases) expect(passesUrl(query, days)).toBe(url);
  });

  it('sorts each answer into result, refusal or failure', async () => {
    const doc = { satellite: 'ISS (ZARYA)', min_peak_alt_deg: 10, passes: [] };
    const cases: [Reply, PassOutcome][] = [
      [{ body: JSON.stringify(doc) }, { kind: 'result', result: doc }],
      [{ status: 404, body: `{"error":"'FOO' not found"}` }, { kind: 'refused', error: "'FOO' not found" }],
      [{ status: 400, body: 'Failed to deserialize query string: invalid float literal' },
        { kind: 'refused', error: 'Failed to deserialize query string: invalid float literal' }],
      [{ status: 500, body: '{"message":"x"}' }, { kind: 'refused', error: null }],
      [{ status: 503, body: '' }, { kind: 'refused', error: null }],
      [new TypeError('Failed to fetch'), { kind: 'failed', error: 'Failed to fetch' }],
    ];
    for (const [reply, outcome] of cases) {
      const { fn } = scriptedFetch({ '/api/v1/passes/': reply });
      expect(await requestPasses(fn, 'ISS', 14)).toEqual(outcome);
    }
    const { fn } = scriptedFetch({ '/api/v1/passes/': { body: '<html>' } });
    expect((await requestPasses(fn, 'ISS', 14)).kind).toBe('failed');
  });
});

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
