// The map's own choices (orientation, constellations, magnitude limits, apparent places),
// remembered by the browser until the backend keeps settings of the page.
import type { Orientation } from './sky';

/** The page asks for apparent places unless a stored setting turns them off. */
export const PRECISE_BY_DEFAULT = true;

/** Limits the star list offers; the list shows stars at that magnitude or brighter. */
export const LIST_LIMITS = [2, 3, 4, 5, 6.5] as const;

export interface MapChoices {
  orientation: Orientation;
  constellations: boolean;
  /** Faintest magnitude drawn on the map. */
  mapMagLimit: number;
  /** Faintest magnitude listed. */
  listMagLimit: number;
  precise: boolean;
}

export const DEFAULT_CHOICES: MapChoices = {
  orientation: 'map',
  constellations: true,
  mapMagLimit: 14,
  listMagLimit: 4,
  precise: PRECISE_BY_DEFAULT,
};

/** The magnitude slider's range: the catalogue runs to about 14. */
export const MAP_MAG_RANGE = { min: 1, max: 14, step: 0.5 } as const;

const STORAGE_KEY = 'corvane.map';

/** The part of Storage used here; tests pass their own. */
export type ChoiceStore = Pick<Storage, 'getItem' | 'setItem'>;

function browserStore(): ChoiceStore | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

/** Stored choices over the defaults; members of the wrong kind are ignored. */
export function readChoices(text: string | null): MapChoices {
  const out = { ...DEFAULT_CHOICES };
  let stored: Record<string, unknown> = {};
  try {
    const parsed = text ? JSON.parse(text) : {};
    if (parsed && typeof parsed === 'object') stored = parsed;
  } catch {
    return out;
  }
  if (stored.orientation === 'map' || stored.orientation === 'sky') out.orientation = stored.orientation;
  if (typeof stored.constellations === 'boolean') out.constellations = stored.constellations;
  if (typeof stored.precise === 'boolean') out.precise = stored.precise;
  const mag = (v: unknown, min: number, max: number) => (typeof v === 'number' && v >= min && v <= max ? v : null);
  out.mapMagLimit = mag(stored.mapMagLimit, MAP_MAG_RANGE.min, MAP_MAG_RANGE.max) ?? out.mapMagLimit;
  const list = mag(stored.listMagLimit, -2, 20);
  if (list !== null && (LIST_LIMITS as readonly number[]).includes(list)) out.listMagLimit = list;
  return out;
}

export class MapPrefs {
  #choices = $state.raw<MapChoices>(DEFAULT_CHOICES);
  readonly #store: ChoiceStore | null;

  constructor(store: ChoiceStore | null = browserStore()) {
    this.#store = store;
    try {
      this.#choices = readChoices(store?.getItem(STORAGE_KEY) ?? null);
    } catch {
      this.#choices = { ...DEFAULT_CHOICES };
    }
  }

  get choices(): MapChoices {
    return this.#choices;
  }

  set<K extends keyof MapChoices>(key: K, value: MapChoices[K]): void {
    this.#choices = { ...this.#choices, [key]: value };
    try {
      this.#store?.setItem(STORAGE_KEY, JSON.stringify(this.#choices));
    } catch {
      // A full or refused store only means the choice is not remembered.
    }
  }
}
