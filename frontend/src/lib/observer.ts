import { failureText, type FetchFn, type Observer } from './types';

export const OBSERVER_PATH = '/api/v1/observer';

/** The editor's form: number fields are null while the input is empty. */
export interface ObserverForm {
  name: string;
  latitude: number | null;
  longitude: number | null;
  elevation: number | null;
}

function fieldNumber(value: number | null | undefined): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** The PUT body: the four members in declared order, an empty field sent as 0. */
export function observerBody(form: ObserverForm): string {
  return JSON.stringify({
    name: form.name,
    latitude_deg: fieldNumber(form.latitude),
    longitude_deg: fieldNumber(form.longitude),
    elevation_m: fieldNumber(form.elevation),
  });
}

export type SaveResult = { ok: true; observer: Observer } | { ok: false; error: string };

export async function saveObserver(fetchFn: FetchFn, form: ObserverForm): Promise<SaveResult> {
  try {
    const res = await fetchFn(OBSERVER_PATH, {
      method: 'PUT',
      headers: { 'content-type': 'application/json' },
      body: observerBody(form),
    });
    if (!res.ok) {
      // The backend's message is shown verbatim.
      const text = await res.text();
      return { ok: false, error: text || 'Error' };
    }
    return { ok: true, observer: (await res.json()) as Observer };
  } catch (e) {
    return { ok: false, error: failureText(e) };
  }
}
