import type { SkyState } from './types';

export const PICKER_NAMES = [
  'ISS', 'HST', 'TIANGONG', 'STARLINK', 'COSMOS', 'NOAA', 'METEOR', 'SL-16', 'SL-14', 'SL-8', 'GOES',
] as const;

export const MIN_ALT_DEG = 10;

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

/** When a pass ends: its set time, or its rise plus its duration. */
export function passEndMs(p: { rise_utc: string; set_utc?: string; duration_s: number }): number {
  const set = p.set_utc ? Date.parse(p.set_utc) : NaN;
  return Number.isFinite(set) ? set : Date.parse(p.rise_utc) + p.duration_s * 1000;
}

/**
 * The passes still to come at the shown instant: the backend predicts from now, so a list
 * for another instant is the part of its window that has not ended by then. `fromMs` null
 * (live) keeps every pass.
 */
export function passesFrom<T extends { rise_utc: string; set_utc?: string; duration_s: number }>(
  passes: readonly T[],
  fromMs: number | null,
): T[] {
  return fromMs === null ? [...passes] : passes.filter((p) => passEndMs(p) >= fromMs);
}
