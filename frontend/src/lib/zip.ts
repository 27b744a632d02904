import type { FetchFn } from './types';

export const ZIP_PATH = '/zipcodes.json';

/** Five-digit code -> [latitude, longitude] of the code's area. */
export type ZipTable = Record<string, [number, number]>;

export function zipLookupEnabled(zipText: string, loading: boolean): boolean {
  return zipText.length === 5 && !loading;
}

/** Loads the table; null on any failure so that the next lookup tries again. */
export async function loadZipTable(fetchFn: FetchFn): Promise<ZipTable | null> {
  try {
    const res = await fetchFn(ZIP_PATH);
    if (!res.ok) return null;
    const table = await res.json();
    return table && typeof table === 'object' ? (table as ZipTable) : null;
  } catch {
    return null;
  }
}

export type ZipResult =
  | { found: true; name: string; latitude_deg: number; longitude_deg: number; elevation_m: number }
  | { found: false; error: string };

export function lookupZip(table: ZipTable, zipText: string): ZipResult {
  if (Object.hasOwn(table, zipText)) {
    const [lat, lon] = table[zipText];
    return { found: true, name: `ZIP ${zipText}`, latitude_deg: lat, longitude_deg: lon, elevation_m: 0 };
  }
  return { found: false, error: `ZIP ${zipText} not found` };
}
