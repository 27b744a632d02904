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
