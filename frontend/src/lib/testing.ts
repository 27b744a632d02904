// Test helpers: a scripted fetch and a fake event source.
import { Api, apiContext, type FetchFn } from './api';
import type { SkySource } from './sky-source';

export type Reply = { status?: number; body?: string } | Error;

export interface FetchCall {
  url: string;
  init?: RequestInit;
}

/**
 * A fetch answering from a table of path prefix -> reply (or a function of the call), with
 * an Api over it and the component context that hands that Api to what a test renders.
 */
export function scriptedFetch(routes: Record<string, Reply | ((call: FetchCall) => Reply)>) {
  const calls: FetchCall[] = [];
  const fn: FetchFn = async (url, init) => {
    const call = { url, init };
    calls.push(call);
    const key = Object.keys(routes).find((k) => url.startsWith(k));
    if (key === undefined) return new Response('', { status: 404 });
    const route = routes[key];
    const reply = typeof route === 'function' ? route(call) : route;
    if (reply instanceof Error) throw reply;
    return new Response(reply.body ?? '', { status: reply.status ?? 200 });
  };
  const api = new Api(fn);
  return { calls, api, context: apiContext(api) };
}

export class FakeSource implements SkySource {
  listeners = new Map<string, ((e: MessageEvent) => void)[]>();
  closed = false;
  url = '';
  addEventListener(type: string, listener: (e: MessageEvent) => void) {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }
  close() {
    this.closed = true;
  }
  emit(type: string, data = '') {
    for (const l of this.listeners.get(type) ?? []) l(new MessageEvent(type, { data }));
  }
}
