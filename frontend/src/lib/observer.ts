import type { Observer } from './types';

/** The site the backend starts with; the page shows it until the backend names one. */
export const DEFAULT_OBSERVER: Readonly<Observer> = {
  name: 'Atlanta, GA',
  latitude_deg: 33.749,
  longitude_deg: -84.388,
  elevation_m: 320,
};

/** The editor's form: number fields are null while the input is empty. */
export interface ObserverForm {
  name: string;
  latitude: number | null;
  longitude: number | null;
  elevation: number | null;
  /** IANA zone name; sent only when known. */
  time_zone?: string;
}

function fieldNumber(value: number | null | undefined): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** The PUT body: the four members in declared order, an empty field sent as 0, then the zone. */
export function observerBody(form: ObserverForm): string {
  return JSON.stringify({
    name: form.name,
    latitude_deg: fieldNumber(form.latitude),
    longitude_deg: fieldNumber(form.longitude),
    elevation_m: fieldNumber(form.elevation),
    ...(form.time_zone ? { time_zone: form.time_zone } : {}),
  });
}
