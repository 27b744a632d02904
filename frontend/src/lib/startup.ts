import type { FetchFn, Observer, SkyState } from './types';

// Start requests: any failure is silent because the stream supplies the data anyway.

export async function fetchFirstSky(fetchFn: FetchFn): Promise<SkyState | null> {
  try {
    const res = await fetchFn('/api/v1/sky');
    if (!res.ok) return null;
    const body = await res.json();
    if (body && typeof body === 'object' && Array.isArray(body.stars)) return body as SkyState;
  } catch {
    // fall through
  }
  return null;
}

export async function fetchObserver(fetchFn: FetchFn): Promise<Observer | null> {
  try {
    const res = await fetchFn('/api/v1/observer');
    if (!res.ok) return null;
    const body = await res.json();
    return body ?? null;
  } catch {
    return null;
  }
}
