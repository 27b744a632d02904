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

/** What an observer sees of a satellite at one instant. */
export type LightState = 'daylight' | 'eclipsed' | 'visible';

/** How a pass can be seen; the window and highest altitude are null when it cannot. */
export interface Visibility {
  visible: boolean;
  rise: LightState;
  peak: LightState;
  set: LightState;
  start_utc: string | null;
  end_utc: string | null;
  max_alt_deg: number | null;
}

export interface PassEntry {
  rise_utc: string;
  rise_dir: string;
  peak_utc?: string;
  peak_dir: string;
  set_utc?: string;
  set_dir: string;
  peak_alt_deg: number;
  duration_s: number;
  visibility?: Visibility;
}

export interface PassResponse {
  satellite: string;
  min_peak_alt_deg: number;
  days?: number;
  observer?: string;
  /** When the satellite came down, within the searched window; null otherwise. */
  decayed_utc?: string | null;
  passes: PassEntry[];
}

/** A pass of tonight's list: the pass and its satellite. */
export interface TonightEntry extends PassEntry {
  satellite: string;
  norad_id: number;
}

export interface TonightResponse {
  from_utc: string;
  hours: number;
  observer: string;
  passes: TonightEntry[];
}

export interface TrackPoint {
  t_utc: string;
  altitude_deg: number;
  azimuth_deg: number;
  state: LightState;
}

export interface TrackResponse {
  satellite: string;
  points: TrackPoint[];
}
