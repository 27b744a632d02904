import { describe, expect, it } from 'vitest';
import { waitFor } from '@testing-library/svelte';
import { Api } from './api';
import { encodeCatalog } from './catalog';
import { StarSky, pageEngine, type EngineHost } from './stars.svelte';
import type { FrameRequest, ToStarEngine } from './star-messages';

const catalogue = encodeCatalog([
  { hip: 11767, name: 'Polaris', ra_deg: 37.95456067, dec_deg: 89.26410897, mag: 1.97 },
  { hip: 32349, name: 'Sirius', ra_deg: 101.28715533, dec_deg: -16.71611586, mag: -1.44 },
  { hip: 104382, ra_deg: 317.19525, dec_deg: -88.95650, mag: 5.45 },
]);

const request = (minutes: number, change: Partial<FrameRequest> = {}): FrameRequest => ({
  instant: { unixDays: 20_807, nsOfDay: minutes * 60e9 },
  latitude_deg: 33.749,
  longitude_deg: -84.388,
  precise: false,
  orientation: 'map',
  magLimit: 6.5,
  fade: 1,
  widthPx: 64,
  constellations: false,
  ...change,
});

/** A page engine that records what it is told, and can fail to start like a broken worker. */
function recordingHost(sent: ToStarEngine[], broken = false): () => EngineHost {
  return () => {
    const inner = pageEngine();
    return {
      post: (m) => (broken ? undefined : (sent.push(m), inner.post(m))),
      listen: (receive, fail) => (broken ? setTimeout(fail, 0) : inner.listen(receive, fail)),
      close: () => inner.close(),
    };
  };
}

const api = (status: number) =>
  new Api(async () => (status === 200 ? new Response(catalogue.slice(0), { headers: { etag: '"c1"' } }) : new Response('', { status })));

describe('StarSky', () => {
  it('loads the catalogue once and draws only the latest of the requests made while busy', async () => {
    const sent: ToStarEngine[] = [];
    const sky = new StarSky(api(200), recordingHost(sent));
    await sky.load();
    expect(sky.state).toBe('ready');
    expect(sky.nameOf(32349)).toBe('Sirius');
    // The same tag again is not sent to the engine twice.
    await sky.load();
    expect(sent.filter((m) => m.kind === 'catalog')).toHaveLength(1);

    sky.request(request(0));
    sky.request(request(1));
    sky.request(request(2));
    await waitFor(() => expect(sky.frame?.request.instant.nsOfDay).toBe(120e9));
    const frames = sent.filter((m) => m.kind === 'frame').map((m) => (m.kind === 'frame' ? m.request.instant.nsOfDay : -1));
    expect(frames).toEqual([0, 120e9]);
    // Atlanta sees Polaris, never sigma Octantis; brightest first.
    expect([...sky.frame!.hip]).toContain(11767);
    expect([...sky.frame!.hip]).not.toContain(104382);
    expect(sky.frame!.source).toBe('catalog');
    sky.close();
  });

  it('uses the snapshot places when the backend serves no catalogue', async () => {
    const sky = new StarSky(api(404));
    await sky.load();
    expect(sky.state).toBe('given');
    sky.useSnapshotStars([{ hip: 5, name: 'Five', mag: 3, altitude_deg: 10, azimuth_deg: 20 }]);
    sky.request(request(0));
    await waitFor(() => expect(sky.frame?.source).toBe('given'));
    expect([...sky.frame!.hip]).toEqual([5]);
    expect(sky.nameOf(5)).toBe('Five');
    sky.close();
  });

  it('moves the engine onto the page when the worker does not start, and redoes the lost request', async () => {
    const sky = new StarSky(api(200), recordingHost([], true));
    await sky.load();
    sky.request(request(30));
    await waitFor(() => expect(sky.frame?.request.instant.nsOfDay).toBe(30 * 60e9));
    expect(sky.frame!.count).toBeGreaterThan(0);
    sky.close();
  });
});
