// Every request the page makes to the backend, and the routes it reads.
import { getContext } from 'svelte';
import type { Observer, PassResponse, SkyState, TonightResponse, TrackResponse } from './types';
import { observerBody, type ObserverForm } from './observer';
import { MIN_ALT_DEG } from './passes';
import type { ZipTable } from './zip';

export const HEALTH_PATH = '/api/v1/health';
export const SKY_PATH = '/api/v1/sky';
export const STREAM_PATH = '/api/v1/sky/stream';
export const OBSERVER_PATH = '/api/v1/observer';
export const PASSES_PATH = '/api/v1/passes/';
export const TONIGHT_PATH = '/api/v1/tonight';
export const ZIP_PATH = '/zipcodes.json';

/** The step of a drawn track, in seconds. */
export const TRACK_STEP_S = 10;

export type FetchFn = (input: string, init?: RequestInit) => Promise<Response>;

export function passesUrl(query: string, days: number): string {
  return `${PASSES_PATH}${encodeURIComponent(query)}?days=${days}&min_alt=${MIN_ALT_DEG}`;
}

/**
 * The track of the named satellite between two RFC 3339 instants; with a catalogue number,
 * of the set that carries it (names need not be unique).
 */
export function trackUrl(satellite: string, from_utc: string, to_utc: string, norad_id?: number): string {
  let query = `from=${encodeURIComponent(from_utc)}&to=${encodeURIComponent(to_utc)}&step_s=${TRACK_STEP_S}`;
  if (norad_id !== undefined) query += `&norad_id=${norad_id}`;
  return `${PASSES_PATH}${encodeURIComponent(satellite)}/track?${query}`;
}

export type SaveResult = { ok: true; observer: Observer } | { ok: false; error: string };

/**
 * How one pass request ended:
 * - `result`: a success with JSON;
 * - `refused`: a failure status; the error is the JSON `error` member or the raw text,
 *   and the previous result is dropped;
 * - `failed`: no answer or an unreadable success; the previous result is kept.
 */
export type Outcome<T> =
  | { kind: 'result'; result: T }
  | { kind: 'refused'; error: string | null }
  | { kind: 'failed'; error: string };
export type PassOutcome = Outcome<PassResponse>;

/** The message of a thrown value, or its text form when the message is empty. */
function failureText(e: unknown): string {
  const message = e instanceof Error ? e.message : '';
  return message || String(e);
}

/** The backend's routes as calls. Each call answers with a value; none throws. */
export class Api {
  // Wrapped so that the browser's fetch is always called with the window as `this`.
  constructor(private readonly fetchFn: FetchFn = (input, init) => fetch(input, init)) {}

  /** The version on the health route, "dev" where none is named; null without an answer. */
  async version(): Promise<string | null> {
    const got = await this.getJson(HEALTH_PATH);
    return got ? ((got.body as { version?: string } | null)?.version ?? 'dev') : null;
  }

  // The start requests fail silently: the stream supplies the same data anyway.

  /** The current snapshot; null on failure or without a stars array. */
  async sky(): Promise<SkyState | null> {
    const body = (await this.getJson(SKY_PATH))?.body as SkyState | null | undefined;
    return body && typeof body === 'object' && Array.isArray(body.stars) ? body : null;
  }

  /** The stored observer; null on failure. */
  async observer(): Promise<Observer | null> {
    return ((await this.getJson(OBSERVER_PATH))?.body ?? null) as Observer | null;
  }

  /** Stores the form as the observer; a refusal carries the backend's text verbatim. */
  async saveObserver(form: ObserverForm): Promise<SaveResult> {
    try {
      const res = await this.fetchFn(OBSERVER_PATH, {
        method: 'PUT',
        headers: { 'content-type': 'application/json' },
        body: observerBody(form),
      });
      if (!res.ok) {
        const text = await res.text();
        return { ok: false, error: text || 'Error' };
      }
      return { ok: true, observer: (await res.json()) as Observer };
    } catch (e) {
      return { ok: false, error: failureText(e) };
    }
  }

  passes(query: string, days: number): Promise<PassOutcome> {
    return this.outcome<PassResponse>(passesUrl(query, days));
  }

  /** Tonight's visible passes of every satellite, with the backend's defaults. */
  tonight(): Promise<Outcome<TonightResponse>> {
    return this.outcome<TonightResponse>(TONIGHT_PATH);
  }

  /** Where the satellite stands every few seconds between two instants. */
  track(satellite: string, from_utc: string, to_utc: string, norad_id?: number): Promise<Outcome<TrackResponse>> {
    return this.outcome<TrackResponse>(trackUrl(satellite, from_utc, to_utc, norad_id));
  }

  /** A GET whose refusal carries the JSON `error` member or the raw text. */
  private async outcome<T>(url: string): Promise<Outcome<T>> {
    try {
      const res = await this.fetchFn(url);
      if (res.ok) return { kind: 'result', result: (await res.json()) as T };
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

  /** The ZIP code table; null on any failure so that the next lookup tries again. */
  async zipTable(): Promise<ZipTable | null> {
    const table = (await this.getJson(ZIP_PATH))?.body;
    return table && typeof table === 'object' ? (table as ZipTable) : null;
  }

  /** The parsed body of a successful GET; null on a failure status, no answer or no JSON. */
  private async getJson(path: string): Promise<{ body: unknown } | null> {
    try {
      const res = await this.fetchFn(path);
      return res.ok ? { body: await res.json() } : null;
    } catch {
      return null;
    }
  }
}

const API_KEY = Symbol('api');
const browserApi = new Api();

/** Component context that makes the components below it call `api`; tests hand one in. */
export function apiContext(api: Api): Map<symbol, Api> {
  return new Map([[API_KEY, api]]);
}

/** The Api of the component's context, else the browser's; call while a component starts. */
export function useApi(): Api {
  return getContext<Api | undefined>(API_KEY) ?? browserApi;
}
