import type { Observer, SkyState } from './types';
import type { Api } from './api';
import type { SourceFactory } from './sky-source';
import { openSkyStream } from './stream';

/** `waiting` until the first snapshot, `lost` from a stream error until the next one. */
export type Connection = 'waiting' | 'live' | 'lost';

/**
 * The live sky of the page: owns the snapshot stream and the start requests that fill the
 * page before the stream's first event. Components read its state; only the feed writes it.
 */
export class SkyFeed {
  // Snapshots are replaced whole, never mutated: no deep reactivity needed.
  #sky = $state.raw<SkyState | null>(null);
  #observer = $state.raw<Observer | null>(null);
  #connection = $state.raw<Connection>('waiting');
  readonly #api: Api;
  readonly #makeSource: SourceFactory | undefined;
  #closeStream: (() => void) | null = null;
  #started = false;
  #closed = false;

  /** `makeSource` replaces the browser's stream (tests); by default a worker reads it. */
  constructor(api: Api, makeSource?: SourceFactory) {
    this.#api = api;
    this.#makeSource = makeSource;
  }

  get sky(): SkyState | null {
    return this.#sky;
  }

  get observer(): Observer | null {
    return this.#observer;
  }

  get connection(): Connection {
    return this.#connection;
  }

  /** Opens the stream and sends the start requests; once. */
  start(): void {
    if (this.#started || this.#closed) return;
    this.#started = true;
    this.#closeStream = openSkyStream(
      (next) => {
        // The stream opens with the snapshot the start request may already have shown:
        // the same instant is not drawn twice.
        const shown = this.#sky?.timestamp_utc;
        if (shown === undefined || next.timestamp_utc !== shown) {
          this.#sky = next;
          this.#observer = next.observer ?? null;
        }
        this.#connection = 'live';
      },
      () => {
        this.#connection = 'lost';
      },
      this.#makeSource,
    );
    // The start requests may answer after stream events; newer data wins.
    this.#api.sky().then((first) => {
      if (first && !this.#closed && this.#sky === null) {
        this.#sky = first;
        this.#observer = first.observer ?? null;
      }
    });
    this.#api.observer().then((first) => {
      if (first && !this.#closed && this.#observer === null) this.#observer = first;
    });
  }

  /** The observer the backend stored after a save, shown until the next snapshot. */
  observerSaved(saved: Observer): void {
    if (!this.#closed) this.#observer = saved;
  }

  /** Stops the stream; later answers change nothing. */
  close(): void {
    this.#closed = true;
    this.#closeStream?.();
    this.#closeStream = null;
  }
}
