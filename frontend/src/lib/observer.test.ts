import { describe, expect, it } from 'vitest';
import { observerBody, saveObserver, type ObserverForm } from './observer';
import { scriptedFetch, type Reply } from './testing';

const form: ObserverForm = { name: 'ZIP 30303', latitude: 33.7528, longitude: -84.3902, elevation: 0 };

describe('observer save', () => {
  it('sends the four members in order, empty fields as 0', () => {
    expect(observerBody(form)).toBe('{"name":"ZIP 30303","latitude_deg":33.7528,"longitude_deg":-84.3902,"elevation_m":0}');
    expect(observerBody({ name: '', latitude: null, longitude: Number.NaN, elevation: 12 })).toBe(
      '{"name":"","latitude_deg":0,"longitude_deg":0,"elevation_m":12}',
    );
  });

  it('PUTs JSON and returns the stored observer', async () => {
    const stored = { name: 'ZIP 30303', latitude_deg: 33.7528, longitude_deg: -84.3902, elevation_m: 0 };
    const { fn, calls } = scriptedFetch({ '/api/v1/observer': { body: JSON.stringify(stored) } });
    expect(await saveObserver(fn, form)).toEqual({ ok: true, observer: stored });
    expect(calls[0].url).toBe('/api/v1/observer');
    expect(calls[0].init?.method).toBe('PUT');
    expect(calls[0].init?.headers).toEqual({ 'content-type': 'application/json' });
    expect(calls[0].init?.body).toBe(observerBody(form));
  });

  it('shows refusals verbatim and failures by their message', async () => {
    const cases: [Reply, string][] = [
      [{ status: 400, body: 'latitude_deg must lie in [-90, 90]' }, 'latitude_deg must lie in [-90, 90]'],
      [{ status: 413, body: '{"error":"too large"}' }, '{"error":"too large"}'],
      [{ status: 405, body: '' }, 'Error'],
      [{ status: 200, body: 'not json' }, expect.stringContaining('JSON') as unknown as string],
      [new TypeError('Failed to fetch'), 'Failed to fetch'],
      [new Error(''), 'Error'],
    ];
    for (const [reply, error] of cases) {
      const { fn } = scriptedFetch({ '/api/v1/observer': reply });
      expect(await saveObserver(fn, form)).toEqual({ ok: false, error });
    }
  });
});
