import { describe, expect, it } from 'vitest';
import { Api } from './api';
import { SkyFeed } from './feed.svelte';
import { FakeSource, scriptedFetch } from './testing';

const snapshot = (tle_count: number) => ({ stars: [], tle_count, observer: { name: `site ${tle_count}`, latitude_deg: 0, longitude_deg: 0, elevation_m: 0 } });

function feed(api: Api) {
  const sources: FakeSource[] = [];
  const f = new SkyFeed(api, () => {
    const source = new FakeSource();
    sources.push(source);
    return source;
  });
  return { f, sources };
}

describe('SkyFeed', () => {
  it('reports the connection: waiting, lost on an error, live again with the next snapshot', () => {
    const { f, sources } = feed(scriptedFetch({}).api);
    f.start();
    expect(f.connection).toBe('waiting');
    sources[0].emit('error');
    expect(f.connection).toBe('lost');
    sources[0].emit('sky', JSON.stringify(snapshot(1)));
    expect([f.connection, f.sky?.tle_count, f.observer?.name]).toEqual(['live', 1, 'site 1']);
  });

  it('opens one stream however often started, and takes nothing once closed', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const { f, sources } = feed(
      new Api(async (url) => {
        await gate;
        return new Response(JSON.stringify(url === '/api/v1/sky' ? snapshot(2) : snapshot(3).observer));
      }),
    );
    f.start();
    f.start();
    expect(sources).toHaveLength(1);
    f.close();
    expect(sources[0].closed).toBe(true);
    release();
    await new Promise((r) => setTimeout(r, 10));
    f.observerSaved(snapshot(4).observer);
    f.start();
    expect([f.sky, f.observer, sources.length]).toEqual([null, null, 1]);
  });
});
