// Documents as the backend writes them; every member may be missing in practice.

export interface Observer {
  name: string;
  latitude_deg: number;
  longitude_deg: number;
  elevation_m: number;
}

export interface CelestialDto {
  body: string;
  altitude_deg: number;
  azimuth_deg: number;
}

export interface StarDto {
  hip: number;
  name: string | null;
  mag: number;
  altitude_deg: number;
  azimuth_deg: number;
}

export interface SatelliteDto {
  name: string;
  altitude_deg: number;
  azimuth_deg: number;
}

export interface SkyState {
  observer?: Observer;
  timestamp_utc?: string;
  celestials?: CelestialDto[];
  stars?: StarDto[];
  satellites?: SatelliteDto[];
  tle_count?: number;
}

export interface PassEntry {
  rise_utc: string;
  rise_dir: string;
  peak_dir: string;
  set_dir: string;
  peak_alt_deg: number;
  duration_s: number;
}

export interface PassResponse {
  satellite: string;
  min_peak_alt_deg: number;
  days?: number;
  observer?: string;
  passes: PassEntry[];
}

/** One stored element set (GET /api/v1/elements). */
export interface ElementSetEntry {
  age_days: number;
  epoch_utc: string;
  name: string;
  norad_id: number;
  source: string;
}

/** One element source: what it holds and how its downloads went. */
export interface ElementSourceStatus {
  count: number;
  last_error: string | null;
  last_success_utc: string | null;
  source: string;
}

/** The element document: sets sorted by name, sources in their order. */
export interface ElementsDocument {
  note?: string;
  sets: ElementSetEntry[];
  sources: ElementSourceStatus[];
}
