import { failureText, type FetchFn, type PassResponse, type SkyState } from './types';

export const PICKER_NAMES = [
  'ISS', 'HST', 'TIANGONG', 'STARLINK', 'COSMOS', 'NOAA', 'METEOR', 'SL-16', 'SL-14', 'SL-8', 'GOES',
] as const;

export const MIN_ALT_DEG = 10;

export function passesUrl(query: string, days: number): string {
  return `/api/v1/passes/${encodeURIComponent(query)}?days=${days}&min_alt=${MIN_ALT_DEG}`;
}

/**
 * How one pass request ended:
 * - `result`: a success with JSON;
 * - `refused`: a failure status; the error is the JSON `error` member or the raw text,
 *   and the previous result is dropped;
 * - `failed`: no answer or an unreadable success; the previous result is kept.
 */
export type PassOutcome =
  | { kind: 'result'; result: PassResponse }
  | { kind: 'refused'; error: string | null }
  | { kind: 'failed'; error: string };

export async function requestPasses(fetchFn: FetchFn, query: string, days: number): Promise<PassOutcome> {
  try {
    const res = await fetchFn(passesUrl(query, days));
    if (res.ok) return { kind: 'result', result: (await res.json()) as PassResponse };
    const text = await res.text();
    let error: unknown;
    try {
      error = JSON.parse(text)?.error;
    } catch {
      error = text;
    }
    return { kind: 'refused', error: error == null || error === '' ? null : String(error) };
  } catch (e) {
    return { kind: 'failed', error: failureText(e) };
  }
}

/** Fixed names plus the satellites of the snapshot, without duplicates, in UTF-16 order. */
export function pickerOptions(sky: SkyState | null | undefined): string[] {
  const names = new Set<string>(PICKER_NAMES);
  for (const sat of sky?.satellites ?? []) names.add(sat.name);
  return [...names].sort();
}

export function filterOptions(options: readonly string[], search: string): string[] {
  if (search === '') return [...options];
  const needle = search.toLowerCase();
  return options.filter((o) => o.toLowerCase().includes(needle));
}
